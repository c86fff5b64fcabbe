#include "fitter/fdrgn/netlist/fdrgn_register_packer_clk_region_callback.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/packing/fsac_ram_enable_conversion_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_text.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_fit.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const DEV_DEVICE& device()
{
    return TEST_FIT::chip().get_device();
}

/// A site of the first I/O block. It takes a loaded design.
std::string io_site(DEVICE_ELEMENT kind, int cell)
{
    return device().get_location_name(device().get_place_info().get_locations(kind)[cell]);
}

DEVICE_ELEMENT site_kind_of(std::string_view name)
{
    return device().get_element_enum(TEST_FIT::atom(name)->get_location_index());
}

XY tile_of(std::string_view name)
{
    return ::tile_of(TEST_FIT::atom(name));
}

void expect_sound_route(TEST_FIT& fit)
{
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

std::vector<std::string> names_containing(std::string_view piece)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* atom : TEST_FIT::top().nodes())
        if (atom->get_string_hpath().find(piece) != std::string::npos)
            names.push_back(atom->get_string_hpath());
    return names;
}

constexpr const char* THREE_STAGES = ".inputs clk a b\n.outputs z\n.latch a in re clk 0\n.latch b free re clk 0\n"
                                     ".names in free x\n11 1\n.latch x out re clk 0\n.names out z\n0 1\n";

TEST(REGISTER_PACKING, PacksTheRegisterOfALocatedPinAndNoOther)
{
    for (const FAMILY family : {FAMILY::VH_15, FAMILY::QZ, FAMILY::KR}) {
        for (const bool is_on : {true, false}) {
            const CFG_OVERRIDE setting("fdrgn_enable_regpack", is_on ? "on" : "off");
            TEST_FIT fit(THREE_STAGES, {.family = family});
            fit.begin();
            fit.tcl("set_assignment -to a LOCATION " + io_site(DEVICE_ELEMENT::IO_PAD_SITE, 3));
            expect_sound_route(fit);
            const std::string where = device().get_location_name(fit.atom("in")->get_location_index());
            EXPECT_EQ(where == io_site(DEVICE_ELEMENT::INPUT_REGISTER_SITE, 3), is_on) << where;
            EXPECT_NE(site_kind_of("free"), DEVICE_ELEMENT::INPUT_REGISTER_SITE);
        }
    }
}

TEST(REGISTER_PACKING, BringsThePinToALocatedRegisterAcrossAnInverter)
{
    TEST_FIT fit(THREE_STAGES);
    fit.begin();
    fit.tcl("set_assignment -to out LOCATION " + io_site(DEVICE_ELEMENT::OUTPUT_REGISTER_SITE, 5));
    expect_sound_route(fit);
    EXPECT_EQ(device().get_location_name(fit.atom("z~pad")->get_location_index()),
              io_site(DEVICE_ELEMENT::IO_PAD_SITE, 5));
    EXPECT_EQ(fit.atom("z~output")->get_source_of(INPUT_PORT::I)->get_my_node(), fit.atom("out"));
}

TEST(REGISTER_PACKING, LeavesAPairUnpackedWhenItsBlockHasNoClockToSpare)
{
    const int last = IO_BLOCK_CLOCKS + 1;
    std::string blif;
    for (int n = 0; n <= last; ++n)
        blif += fmt::format(".inputs a{0} c{0}\n.outputs z{0}\n.latch a{0} r{0} re c{1} 0\n.names r{0} a0 z{0}\n11 1\n",
                            n, n == last ? 0 : n);
    for (const FAMILY family : {FAMILY::VH_15, FAMILY::KR}) {
        TEST_FIT fit(blif, {.family = family});
        fit.begin();
        for (int n = 0; n <= last; ++n)
            fit.tcl(fmt::format("set_assignment -to a{} LOCATION {}", n, io_site(DEVICE_ELEMENT::IO_PAD_SITE, n)));
        const CFG_OVERRIDE no_fabric("rtm_enable_retimer", "off");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
        for (int n = 0; n <= last; ++n)
            EXPECT_EQ(fit.atom(fmt::format("r{}", n))->is_placed(), n != IO_BLOCK_CLOCKS) << n;
        EXPECT_THAT(fit.messages.text(), HasSubstr("Register r4 is not packed with a4~input"));

        FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK listener;
        const FSAC_RP_PAIR excess{fit.atom("r4"), fit.atom("a4~input")};
        FSAC_RP_EXPLANATION explanation;
        EXPECT_FALSE(listener.check_and_reserve_io_pair(excess, &explanation));
        EXPECT_EQ(explanation.status, FSAC_IO_RP_STATUS::NO_CLOCK_RESOURCES);
        EXPECT_FALSE(listener.check_and_reserve_pair(excess)) << "a refusal reserved the clock";

        fit.chip().get_constraints().lock(excess.second->get_id(), CONSTRAINT_SOURCE::USER_LOCATION_SECONDARY,
                                          {device().get_bounds()});
        EXPECT_EQ(listener.check_and_reserve_io_pair(excess, nullptr), family == FAMILY::VH_15);
        expect_sound_route(fit);
    }
}

std::string ram_blif(std::string_view name, std::string_view enables)
{
    return fmt::format(".subckt ram CLK=clk PORTADATAIN=d WADDR[0]=wa RADDR[0]=ra {1} DATAOUT={0}\n", name, enables);
}

TEST(REGISTER_PACKING, MemoryTakesOnlyAPlainRegisterOnItsOwnClock)
{
    TEST_FIT fit(".inputs clk other d wa ra we\n.outputs z1 z2 z3 z4\n" + ram_blif("m1", "WE=we") +
                     ram_blif("m2", "WE=we") + ram_blif("m3", "WE=we") + ram_blif("m4", "WE=we") +
                     ".latch m1 z1 re clk 0\n.latch m2 z2 re other 0\n.latch m3 z3 re clk 1\n"
                     ".subckt dff D=m4 CLK=clk ENA=we Q=z4\n",
                 {.family = FAMILY::VH_50});
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_TRUE(fit.atom("z1")->is_ff()) << "packed although timing is met";
    ASSERT_TRUE(host_run_stage(FIT_STAGE::PLACE, {FIT_STEP::U2B2_PACKING}));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(fit.atom(fmt::format("m{}", n))->get_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER), n == 1);
        EXPECT_EQ(fit.atom(fmt::format("z{}", n))->is_ff(), n != 1);
    }
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RAM_ENABLES, EachConversionKeepsTheFunctionAndTheSharingOfSlices)
{
    const std::string blif = ".inputs clk d wa ra we re e f\n.outputs either twin write read dual plain\n" +
                             ram_blif("either", "WE=we RE=re") + ram_blif("twin", "WE=we RE=re") +
                             ram_blif("write", "!WE=we ENA0=e") + ram_blif("read", "WE=we RE=re !ENA1=f") +
                             ram_blif("dual", "WE=we RE=re !ENA0=e !ENA1=e") + ram_blif("plain", "WE=we");
    {
        TEST_FIT fit(blif, {.family = FAMILY::VH_50});
        expect_sound_route(fit);
        EXPECT_THAT(names_containing("RAM_ENABLE"),
                    testing::ElementsAre("either~RAM_ENABLE_OR", "write~RAM_ENABLE_AND", "read~RAM_ENABLE_AND",
                                         "dual~RAM_ENABLE_DUAL"));
        EXPECT_EQ(tile_of("either"), tile_of("twin"));
        EXPECT_FALSE(FMAIN_ENV::get_ram_enable_conversion_util()->do_any_block_rams_need_netlist_updates());
        EXPECT_THAT(rdb_report_to_text(RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder(), ""),
                    HasSubstr("dual~RAM_ENABLE_DUAL"));
    }
    TEST_FIT fit(blif, {.family = FAMILY::KR});
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    EXPECT_THAT(names_containing("RAM_ENABLE"), IsEmpty());
}

std::string adder_blif(int bits)
{
    std::string blif = ".inputs a b\n.outputs apart\n.names a b apart\n11 1\n";
    for (int n = 0; n < bits; ++n)
        blif += fmt::format(".outputs s{0}\n.subckt lcell DATAA=a DATAB=b CIN={1} SUMOUT=s{0} COUT=c{0}\n"
                            ".param LUT_MASK 0x3333333355555555\n",
                            n, n == 0 ? "$false" : fmt::format("c{}", n - 1));
    return blif;
}

TEST(CHAIN_LOCATIONS, OneLocatedCellTakesItsChainAlong)
{
    const struct {
        int bits;
        const char* location;
        XY first;
        XY last;
    } cases[] = {{4, "X1_Y3", {1, 3}, {1, 3}}, {4, "X1_Y3_N3", {1, 2}, {1, 3}}, {30, "X1_Y3", {1, 3}, {1, 4}}};
    for (const auto& [bits, location, first, last] : cases) {
        SCOPED_TRACE(location);
        TEST_FIT fit(adder_blif(bits));
        fit.tcl(fmt::format("set_assignment -to s2 LOCATION {}", location));
        expect_sound_route(fit);
        const PLACE_CONSTRAINTS& constraints = fit.chip().get_constraints();
        for (int n = 0; n < bits; ++n)
            EXPECT_TRUE(constraints.get(fit.atom(fmt::format("s{}", n))->get_id()).has_constraint()) << n;
        EXPECT_FALSE(constraints.get(fit.atom("apart")->get_id()).has_constraint());
        EXPECT_EQ(tile_of("s0"), first);
        EXPECT_EQ(tile_of(fmt::format("s{}", bits - 1)), last);
    }
}

TEST(PREFIT_CHECK, StopsThePlaceStageForABrokenNetlistOnly)
{
    const CFG_OVERRIDE check("enable_vh_prefit_netlist_check", "on");
    for (const std::string_view fault : {"", "removed driver", "no write clock"}) {
        TEST_FIT fit(".inputs clk a b\n.outputs z m\n.names a b x\n11 1\n.names x b z\n10 1\n"
                     ".subckt lutram CLK=clk WE=a PORTADATAIN=b DATAOUT=m\n");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
        if (fault == "removed driver") {
            CDB_ATOM_NODE* driver = fit.atom("x");
            fit.top().remove_node(driver);
            fit.atom("z")->iterms().front()->connect_to(driver->get_single_oterm());
        } else if (fault == "no write clock") {
            fit.atom("m")->get_input_term_by_type(INPUT_PORT::LUTRAM_WRITE_CLOCK)->disconnect_from_source();
        }
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_EQ(fdrgn_place(), fault.empty()) << fault;
        EXPECT_EQ(debug.contains("FDRGN_PREFIT_NETLIST_CHECK_OP operation failed"), !fault.empty());
    }
}

} // namespace
