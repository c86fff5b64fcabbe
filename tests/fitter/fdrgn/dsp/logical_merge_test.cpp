#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan_check.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_merge_op.h"
#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "platform/core/files.h"
#include "platform/fitter/pflow_env.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_text.h"
#include "tests/fitter/fdrgn/dsp/dsp_design.h"

#include <regex>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

bool merge()
{
    return FDRGN_MAC_MERGE_OP(TEST_FIT::env(), false).work();
}

class DENSE_MAC_MERGE : public testing::Test {
    CFG_OVERRIDE m_density{"fdrgn_mac_merge_for_density", "on"};
};

TEST_F(DENSE_MAC_MERGE, AFitMergesAMacWithItsConsumer)
{
    const char* const full_signed_x = "CLK[0]=clk AX[17]=r MULT0_X_SIGNED:1 RESULTA[36]=sign AY[4]=m0_p[1]";
    for (const FAMILY family : {FAMILY::VH_15, FAMILY::QZ, FAMILY::KR}) {
        DSP_FIT fit(DSP_DESIGN().mac().mac(full_signed_x), family);
        fit.tcl(fmt::format("set_assignment -to m0 REGION {{X{0} Y7 X{0} Y9}}; set_assignment -to m1 LOCATION X{0}_Y7",
                            fit.dsp_column()));
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        ASSERT_THAT(fit.dsp_names(), SizeIs(1));
        EXPECT_EQ(fit.chip().get_device().get_xy(fit.atom(fit.dsp_names()[0])->get_location_index()),
                  (XY{fit.dsp_column(), 7}));
        EXPECT_THAT(fit.debug.text(),
                    HasSubstr("FDRGN_MAC_MERGE: MAC Merging finished with 1 MAC atoms (down from 2)"));
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
        const RDB_TABLE_OBJECT* table =
            RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().find_table(FITCC_RDB_TABLE::TITLE);
        ASSERT_TRUE(table);
        EXPECT_THAT(table->get_rows(), testing::Contains(testing::IsSupersetOf({"m0", "MERGED", "m1"})));
    }
}

TEST_F(DENSE_MAC_MERGE, TheReadersOfARegisterFollowItIntoTheKeptMac)
{
    const char* const registers = "CLK[0]=clk AX_CLOCK:1 AY_CLOCK:1 SCAN_DELAY_CLOCK:1 COEFSELA_CLOCK:1";
    const std::string observed =
        std::string(registers) + " AXREG[0]=x0 AXREG[3]=x3 AYREG[2]=y2 AYSCANREG[1]=s1 COEFSELAREG[0]=c0 COEFSELA[0]=e";
    DSP_FIT fit(DSP_DESIGN().mac(std::string(registers) + " AXREG[1]=k1").mac(observed));
    ASSERT_TRUE(merge());
    ASSERT_THAT(fit.dsp_names(), ElementsAre("m0"));
    const CDB_ATOM_NODE* kept = fit.atom("m0");
    for (const auto& [port, bit] : {std::pair(OUTPUT_PORT::DSP_BX_REGISTER, 0),
                                    {OUTPUT_PORT::DSP_BX_REGISTER, 3},
                                    {OUTPUT_PORT::DSP_BY_REGISTER, 2},
                                    {OUTPUT_PORT::DSP_BY_SCAN_REGISTER, 1},
                                    {OUTPUT_PORT::DSP_COEFSELB_REGISTER, 0},
                                    {OUTPUT_PORT::DSP_AX_REGISTER, 1}}) {
        const CDB_ATOM_OTERM* oterm = kept->get_output_term_by_type(port, bit);
        EXPECT_TRUE(oterm && oterm->has_fanout(CDB_TRAVERSE::LOCAL)) << enum_name(port) << bit;
    }
    EXPECT_TRUE(fit.keeps_function());
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(MAC_MERGE, MergesOnlyAsManyAsLocationsAreShort)
{
    for (const auto& [limit, blocks] : {std::pair("-1", 4), {"3", 3}, {"2", 2}, {"1", 4}, {"0", 4}}) {
        const CFG_OVERRIDE setting("fdrgn_max_dsp_locations_to_use", limit);
        DSP_FIT fit(DSP_DESIGN().macs(4));
        const bool fits = limit != std::string("1");
        EXPECT_EQ(merge(), fits) << limit;
        EXPECT_EQ(fit.messages.count("FDRGN_FSV_MAC_TOO_MANY_MAC_BLOCKS"), !fits) << limit;
        EXPECT_THAT(fit.dsp_names(), SizeIs(blocks)) << limit;
        EXPECT_TRUE(fit.keeps_function()) << limit;
    }
}

TEST_F(DENSE_MAC_MERGE, FollowsTheRulesOfEachFamily)
{
    const std::string coefficients =
        "CGA_ENUM_OPERAND_SOURCE_MAX:0 COEFSELA[0]=e COEFSELA[1]=f COEFSELA[2]=r COEFSELA_CLOCK:1 ";
    std::string table;
    for (int index = 0; index < 8; ++index)
        table += fmt::format("MULT0_COEF_{}:{} ", index, 7 * index - 20);
    const struct {
        const char* name;
        std::string first;
        std::string second;
        std::string_view merges_on;
    } cases[] = {
        {"operand clock", "AX_CLOCK:1", "CLK[1]=clk2 AX_CLOCK:2 AY_CLOCK:1", "15 48 50"},
        {"operand enable", "", "ENA[1]=f AX_CLOCK:2", "15 28 48 50"},
        {"one enable under two numbers", "", "ENA[1]=f ENA[2]=f AX_CLOCK:2 AY_CLOCK:3", "15 28 48 50"},
        {"enabled beside always enabled", "ENA[0]=e", "ENA[0]=e ENA[1]=f AX_CLOCK:2 AY_CLOCK:3", "15 28 48 50"},
        {"no enable left", "ENA[1]=e ENA[2]=r AX_CLOCK:2 AY_CLOCK:3", "ENA[1]=f AX_CLOCK:2", ""},
        {"result enable", "", "ENA[0]=e", ""},
        {"result clock", "", "CLK[1]=clk2 RESULT_CLOCK:2", ""},
        {"no result register", "", "RESULT_CLOCK:0", ""},
        {"same clears", "CLRN[0]=r CLRN[1]=f", "CLRN[0]=r CLRN[1]=f AX_CLOCK:1", "15 28 48 50"},
        {"other clear", "", "CLRN[1]=r", ""},
        {"clear type", "", "CLEAR_TYPE:1", "15 50"},
        {"type of a clear in use", "CLRN[1]=r", "CLRN[1]=r CLEAR_TYPE:1", ""},
        {"coefficients", coefficients + "MULT0_COEF_3:5", coefficients + table + "MULT0_X_SIGNED:1", "15 28 48 50"},
        {"coefficients and none", "", coefficients, ""},
        {"pre-adders", "AZ[1]=e MULT0_PREADDER:1 MULT0_PREADDER_SUBTRACT:1",
         "AZ[2]=f AZ_CLOCK:1 MULT0_PREADDER:1 MULT0_PREADDER_SUBTRACT:1", "15 28 48 50"},
        {"accumulator", "", "ACCUMULATE=e", ""},
        {"accumulator tied off", "", "ACCUMULATE=$false", "15 28 48 50"},
        {"wide", "MODE:9", "MODE:9", ""},
    };
    for (const FAMILY family : {FAMILY::VH_15, FAMILY::VH_50, FAMILY::QZ, FAMILY::KR}) {
        for (const auto& each : cases) {
            SCOPED_TRACE(fmt::format("{} on {}", each.name, enum_name(family)));
            DSP_FIT fit(DSP_DESIGN().mac("CLK[0]=clk " + each.first).mac("CLK[0]=clk " + each.second), family);
            const SIMULATOR before(fit.top());
            ASSERT_TRUE(merge());
            const bool merges = each.merges_on.find(std::to_string(enum_number(family))) != std::string_view::npos;
            EXPECT_THAT(fit.dsp_names(), SizeIs(merges ? 1 : 2));
            EXPECT_TRUE(same_behaviour(before, fit.top(), merges ? 60 : 1));
        }
    }
}

DSP_DESIGN reversed_filter(std::string_view settings = {})
{
    return DSP_DESIGN().tap(3, 4, settings).tap(2, 4, settings).tap(1, 4, settings).tap(0, 4, settings);
}

TEST(MAC_MERGE, AScanChainKeepsEveryOtherTapEvenWithRoomToSpare)
{
    for (const auto& [family, settings] : {std::pair(FAMILY::VH_50, ""), {FAMILY::KR, "SCAN_DELAY_CLOCK:1"}}) {
        DSP_FIT fit(reversed_filter(settings), family);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_THAT(fit.dsp_names(), ElementsAre("m1", "m3"));
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

TEST(MAC_MERGE, AScanLinkThatIsNotTheWholeOperandStays)
{
    for (const char* settings : {"AY[4]=e", "MULT0_Y_SIGNED:1"}) {
        DSP_FIT fit(DSP_DESIGN().tap(0, 2, settings).tap(1, 2));
        EXPECT_TRUE(merge());
        EXPECT_THAT(fit.dsp_names(), SizeIs(2)) << settings;
    }
}

TEST(MAC_MERGE, ScanChainsCanBeLeftAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto count_blocks = [] {
        cfg_set_off("fdrgn_mac_merge_enable_scanchains");
        const DSP_FIT fit(reversed_filter());
        std::_Exit(merge() ? static_cast<int>(fit.dsp_names().size()) : 0);
    };
    EXPECT_EXIT(count_blocks(), testing::ExitedWithCode(4), "");
}

TEST(MAC_MERGE, AChainEndsAtARingOrAtOtherLogic)
{
    DSP_FIT fit(DSP_DESIGN()
                    .mac("CLK[0]=clk CHAININ[0]=b CHAINOUT[0]=a")
                    .mac("CLK[0]=clk CHAININ[0]=a CHAINOUT[0]=b")
                    .mac("SCANIN[0]=q"));
    EXPECT_TRUE(merge());
    EXPECT_THAT(fit.dsp_names(), SizeIs(3));
}

TEST(MAC_MERGE, NamesTheMacsThatFitNowhere)
{
    DSP_FIT fit(DSP_DESIGN().macs(12));
    for (const std::string& name : fit.dsp_names())
        fit.lock(name, BBOX::at({1, 1}));
    const std::string before = fit.checksum();
    EXPECT_FALSE(merge());
    EXPECT_EQ(fit.checksum(), before);
    const MSG_POST& error = fit.messages.messages().back();
    EXPECT_EQ(error.text(), "Cannot place the following 12 DSP cells -- a legal placement which satisfies all the DSP "
                            "requirements could not be found");
    ASSERT_THAT(error.sub_messages(), SizeIs(11));
    EXPECT_EQ(error.sub_messages().back().text(), "And 2 more similar nodes (full list omitted for brevity)");
}

/// Checks a cascade on a device of tall blocks with a register row, which the generator does not make.
bool check_cascade(int register_row)
{
    FDRGN_DSP_DEVICE device = DSP_FIT::device();
    device.dsp_block_height = 2;
    device.address_register_row = register_row;
    device.locations.clear();
    for (int y = 0; y < DSP_FIT::DEVICE_SIZE; y += 2)
        device.locations.push_back({5, y});

    const FDRGN_QDSP_MERGE_UTIL_KR merge_util(TEST_FIT::env());
    FDRGN_DSP_FLOORPLAN floorplan(TEST_FIT::env(), device, merge_util);
    floorplan.add_chain(*floorplan.macs().front(), floorplan.walk_down_chain(*floorplan.macs().front()));
    for (size_t index = 0; index < floorplan.macs().size(); ++index)
        floorplan.cells()[index].first = floorplan.macs()[index];
    return fdrgn_check_floorplan(floorplan);
}

TEST(DSP_FLOORPLAN, AChainMustFitOnOneSideOfTheRegisterRow)
{
    DSP_FIT fit(DSP_DESIGN().cascade(5));
    EXPECT_TRUE(check_cascade(14));
    EXPECT_FALSE(check_cascade(9));
    EXPECT_THAT(fit.messages.text(), HasSubstr("The following DSP blocks form a DSP chain of length 5. Maximum allowed "
                                               "DSP chain length on the current device is 4."));
}

TEST(DSP_FLOORPLAN, AChainMustFitItsRegion)
{
    DSP_FIT fit(DSP_DESIGN().cascade(3));
    fit.confine(fit.dsp_names(), {"north", {{0, 16, 9, 19}, {3, 10, 7, 15}}});
    EXPECT_TRUE(check_cascade(3));
    EXPECT_FALSE(check_cascade(14));
    const MSG_POST& error = fit.messages.messages().back();
    EXPECT_THAT(error.text(), testing::ContainsRegex("requires 3 contiguous .* region north, .* has length 2"));
    ASSERT_THAT(error.locations(), SizeIs(1));
    EXPECT_EQ(error.locations()[0].label, "DSP locations in Corral region \"north\"");
    EXPECT_THAT(error.locations()[0].areas, ElementsAre(testing::FieldsAre(5, 10, 5, 19)));

    fit.confine({"m0", "m1"}, {"tiny", {{5, 0, 5, 1}}});
    EXPECT_FALSE(check_cascade(3));
    EXPECT_EQ(fit.messages.count("FDRGN_FSV_MAC_CHAIN_SPANS_MULTIPLE_CRG"), 1);
    EXPECT_THAT(fit.messages.messages().back().text(),
                testing::ContainsRegex("require 2 DSP .* tiny which only contains 1 "));
}

TEST(MAC_MERGE, EstimatesWithoutTouchingTheDesign)
{
    DSP_FIT fit(DSP_DESIGN().macs(3).mac("CLK[0]=clk2").prime());
    const std::string before = fit.checksum();
    const std::pair<std::vector<std::string>, uint64_t> cases[] = {
        {{"q"}, 0}, {{"m0", "m1"}, 1}, {{"m0", "m1", "m2"}, 2}, {{"m0", "m3"}, 2}, {{"m0", "m4", "m3", "m1"}, 3}};
    for (const auto& [names, expected] : cases) {
        std::vector<CDB_ATOM_NODE*> atoms{nullptr};
        for (const std::string& name : names)
            atoms.push_back(fit.atom(name));
        EXPECT_EQ(PFLOW_ENV::get()->get_mac_merge_estimator()->estimate(atoms), expected)
            << testing::PrintToString(names);
    }
    EXPECT_EQ(fit.checksum(), before);
}

// Instance u holds `macs` MACs that can pair up, each with an operand and a result of its own.
std::string macs_in_instance(int macs)
{
    std::string cells;
    std::string outputs;
    for (int n = 0; n < macs; ++n) {
        cells += fmt::format(".subckt mac AX[0]=a AX[1]=b AY[0]=b CLK[0]=clk RESULTA[5]=p{0}\n.cname m{0}\n", n);
        outputs += fmt::format(" p{}", n);
    }
    return fmt::format(".model top\n.inputs clk a b\n.outputs{0}\n.subckt pair clk=clk a=a b=b{1}\n.cname u\n.end\n"
                       ".model pair\n.inputs clk a b\n.outputs{0}\n{2}.end\n",
                       outputs, std::regex_replace(outputs, std::regex(" (p[0-9]+)"), " $1=$1"), cells);
}

int count_dsp_blocks(const DEV_PARAMETERS& device)
{
    TEST_FIT probe(macs_in_instance(1), device);
    probe.begin();
    return static_cast<int>(DSP_FIT::device().locations.size());
}

TEST(MAC_MERGE, PlanningStopsWhereTheMacsCannotHaveRoomEvenMerged)
{
    const DEV_PARAMETERS DEVICE{.family = FAMILY::KR, .width = 8, .height = 8};
    const int blocks = count_dsp_blocks(DEVICE);
    const std::string design_short =
        fmt::format("The design has room for {} DSP blocks, but its MAC atoms need {}", blocks, blocks + 1);
    const std::string region_short = "Region u has room for 1 DSP block, but its MAC atoms need 2";
    const struct {
        int macs;
        bool in_region;
        bool merges;
        std::string shortage; // Empty where the fit goes through.
    } cases[] = {
        {2, true, true, ""},
        {2, true, false, region_short},
        {3, true, true, region_short},
        {2 * blocks, false, true, ""},
        {2 * blocks + 1, false, true, design_short},
        {blocks + 1, false, false, design_short},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(fmt::format("{} MACs{}{}", test.macs, test.in_region ? " in a region" : "",
                                 test.merges ? "" : ", no merging"));
        TEST_FIT fit(macs_in_instance(test.macs), DEVICE);
        fit.begin();
        if (test.in_region) {
            const FDRGN_DSP_DEVICE dsps = DSP_FIT::device();
            const XY first = dsps.locations.front();
            fit.tcl(fmt::format("set_assignment -to u REGION {{X{0} Y{1} X{0} Y{2}}}", first.x, first.y,
                                first.y + dsps.dsp_block_height - 1));
        }
        if (!test.merges)
            fit.tcl("set_assignment DSP_MERGE_MODE ON");

        if (!test.shortage.empty()) {
            EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
            EXPECT_TRUE(fit.messages.contains(test.shortage)) << fit.messages.text();
            continue;
        }
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_EQ(std::ssize(DSP_FIT::dsp_names()), (test.macs + 1) / 2);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

// What a preserved partition stands on is closed to the partition that is fitted anew.
TEST(MAC_MERGE, PlanningCountsOnlyTheBlocksThatPreservedPartitionsLeave)
{
    const DEV_PARAMETERS device{.family = FAMILY::KR, .width = 8, .height = 8};
    const int blocks = count_dsp_blocks(device);
    // The top's own MAC t0, and `in_u` MACs in instance u, whose boundary stays the same.
    const auto design = [blocks](int in_u) {
        std::string text = macs_in_instance(blocks);
        for (int n = in_u; n < blocks; ++n) {
            const std::string cell = fmt::format(".subckt mac AX[0]=a AX[1]=b AY[0]=b CLK[0]=clk RESULTA[5]=p{0}\n"
                                                 ".cname m{0}\n",
                                                 n);
            text.replace(text.find(cell), cell.size(), fmt::format(".names a p{}\n1 1\n", n));
        }
        text.insert(text.find(".end\n"), ".subckt mac AX[0]=b AX[1]=a AY[0]=a CLK[0]=clk RESULTA[5]=t\n.cname t0\n");
        text.insert(text.find('\n', text.find(".outputs")), " t");
        return text;
    };
    TEST_FIT fit(design(1), device);
    fit.tcl("set_assignment -to u PARTITION default; set_assignment DSP_MERGE_MODE ON");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    host_commit_fit();

    TEST_PROJECT::update(design(blocks), {"root_partition"});
    fit.begin();
    EXPECT_FALSE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(fit.messages.contains(
        fmt::format("Partition u has room for {} DSP blocks, but its MAC atoms need {}", blocks - 1, blocks)))
        << fit.messages.text();
}

TEST_F(DENSE_MAC_MERGE, DumpsTheFloorplan)
{
    const CFG_OVERRIDE debug("fdrgn_mac_merge_debug", "on");
    DSP_FIT fit(DSP_DESIGN().macs(2));
    const auto first = index_of(fit.atom("m0")->get_id());
    const auto second = index_of(fit.atom("m1")->get_id());
    fit.lock("m0", BBOX::at({fit.dsp_column(), 5}));
    fit.lock("m1", BBOX::at({fit.dsp_column(), 5}));
    ASSERT_TRUE(merge());
    EXPECT_EQ(
        fio_read_file("fdrgn_mac_placement_dump.echo"),
        fmt::format("[\n\t{{\n\t\t\"id\" : {1},\n\t\t\"name\" : \"m0\",\n\t\t\"loc\" : [{0}, 5, 0]\n\t}}\n\t,\n"
                    "\t{{\n\t\t\"id\" : {2},\n\t\t\"name\" : \"m1\",\n\t\t\"loc\" : [{0}, 5, 1]\n\t}}\n\t{{ }}\n]\n",
                    fit.dsp_column(), first, second));
    EXPECT_THAT(fio_read_file("fdrgn_mac_merge_info.echo"),
                testing::EndsWith(fmt::format("MAC merges -----\n\n{}\t{}\n\n", first, second)));
}

} // namespace
