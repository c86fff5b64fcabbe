#include "fitter/fdrgn/dsp/fdrgn_mac_merge_physical_op.h"
#include "platform/core/files.h"
#include "tests/fitter/fdrgn/dsp/dsp_design.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

bool merge()
{
    return FDRGN_MAC_MERGE_PHYSICAL_OP(TEST_FIT::env()).do_transformation();
}

void place_early(const std::vector<float>& rows)
{
    for (size_t index = 0; index < rows.size(); ++index)
        TEST_FIT::atom(fmt::format("m{}", index))
            ->set_eplace_location({static_cast<float>(DSP_FIT::dsp_column()), rows[index]});
}

TEST(PHYSICAL_MAC_MERGE, PairsTheNearestNeighboursOfAColumn)
{
    const struct {
        const char* key;
        const char* value;
        std::vector<std::string> survivors;
    } cases[] = {
        {"fdrgn_mac_merge_for_density", "on", {"m0", "m1", "m4"}},
        {"fdrgn_mac_merge_for_density", "off", {"m0", "m1", "m2", "m3", "m4"}},
        {"fdrgn_physical_merge_distance_threshold", "2", {"m0", "m1", "m4"}},
        {"fdrgn_physical_merge_distance_threshold", "1", {"m0", "m1", "m2", "m3", "m4"}},
        {"fdrgn_max_dsp_locations_to_use", "4", {"m0", "m1", "m3", "m4"}},
    };
    const CFG_OVERRIDE debug("fdrgn_mac_merge_debug", "on");
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("{} {}", each.key, each.value));
        const CFG_OVERRIDE setting(each.key, each.value);
        DSP_FIT fit(DSP_DESIGN().macs(5));
        place_early({12, 0, 14, 2, 10});
        ASSERT_TRUE(merge());
        EXPECT_EQ(fit.dsp_names(), each.survivors);
        EXPECT_TRUE(fit.keeps_function());
        EXPECT_THAT(fit.debug.text(),
                    HasSubstr(fmt::format("Using {} DSP blocks whereas the total number of DSPs coming in is 5.",
                                          each.survivors.size())));
        EXPECT_EQ(
            fio_read_file("fdrgn_physical_mac_merge_info.echo").find("Worst distance among all merged pairs: 2\n") !=
                std::string::npos,
            each.survivors.size() < 5);
    }
}

TEST(PHYSICAL_MAC_MERGE, MergesOnlyWhereTheBoxesMeet)
{
    const CFG_OVERRIDE density("fdrgn_mac_merge_for_density", "on");
    for (const auto& [second_row, blocks] : {std::pair(3, 1), {4, 2}}) {
        DSP_FIT fit(DSP_DESIGN().macs(2));
        place_early({3, 4});
        fit.lock("m0", BBOX::at({fit.dsp_column(), 3}));
        fit.lock("m1", BBOX::at({fit.dsp_column(), second_row}));
        EXPECT_TRUE(merge());
        EXPECT_THAT(fit.dsp_names(), SizeIs(blocks));

        fit.lock("m0", BBOX::at({1, 1}));
        EXPECT_FALSE(merge());
        EXPECT_EQ(fit.messages.count("FDRGN_FSV_MAC_COULD_NOT_PLACE_MACS"), 1);
    }
}

TEST(PHYSICAL_MAC_MERGE, CopesWithOddDesigns)
{
    const std::pair<DSP_DESIGN, const char*> cases[] = {
        {DSP_DESIGN(), "No MAC atom. Skipping physical DSP merging."},
        {DSP_DESIGN().macs(3).prime(), "Using 4 DSP blocks"},
        {DSP_DESIGN().mac("SCANIN[0]=q"), "Using 1 DSP blocks"},
        {DSP_DESIGN().mac("CLK[0]=clk CHAININ[0]=b CHAINOUT[0]=a").mac("CLK[0]=clk CHAININ[0]=a CHAINOUT[0]=b"),
         "Using 2 DSP blocks"},
    };
    for (const auto& [design, says] : cases) {
        DSP_FIT fit(design);
        if (CDB_ATOM_NODE* far_away = fit.dsp_names().size() > 1 ? fit.atom("m1") : nullptr)
            far_away->set_eplace_location({500, 1});
        EXPECT_TRUE(merge());
        EXPECT_THAT(fit.debug.text(), HasSubstr(says));
    }
}

TEST(PHYSICAL_MAC_MERGE, TheHostRunsItInPlaceOfTheLogicalMerge)
{
    const CFG_OVERRIDE density("fdrgn_mac_merge_for_density", "on");
    DSP_FIT fit(DSP_DESIGN().macs(3));
    fit.tcl(fmt::format("set_assignment -to m0 REGION {{X{0} Y1 X{0} Y12}}; set_assignment -to m1 LOCATION X{0}_Y14;"
                        "set_assignment -to m2 LOCATION X{0}_Y12",
                        fit.dsp_column()));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLAN));
    ASSERT_TRUE(host_run_stage(FIT_STAGE::PLACE, {FIT_STEP::PHYSICAL_MAC_MERGE}) && host_run_stage(FIT_STAGE::ROUTE))
        << fit.messages.text();
    ASSERT_THAT(fit.dsp_names(), ElementsAre("m0", "m1"));
    EXPECT_EQ(fit.chip().get_device().get_xy(fit.atom("m0")->get_location_index())->y, 12) << "where m2 was assigned";
    EXPECT_THAT(fit.debug.text(), HasSubstr("Normal merge won't run."));
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(PHYSICAL_MAC_MERGE, TheSettingAloneMergesNothing)
{
    const CFG_OVERRIDE density("fdrgn_mac_merge_for_density", "on");
    const CFG_OVERRIDE physical("use_physical_mac_merge", "on");
    DSP_FIT fit(DSP_DESIGN().macs(2));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_THAT(fit.dsp_names(), SizeIs(2));
    EXPECT_THAT(fit.debug.text(), HasSubstr("Normal merge won't run."));
}

} // namespace
