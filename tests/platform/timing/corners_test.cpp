#include "platform/timing/pti_delay_annotator.h"
#include "tests/platform/timing/timer_fixture.h"

#include <fmt/format.h>

namespace {

using KIND = STA_DO_LONG_OR_SHORT_PATH_ANALYSIS;

class TIMING_CORNERS : public TIMER_FIXTURE {
protected:
    static TDB_TIMING_MODELS models(std::initializer_list<TDB_CORNER> corners) { return tdb_timing_models_of(corners); }

    /// Every slack of every edge, in order.
    static std::vector<STA_SLACK> all_slacks()
    {
        std::vector<STA_SLACK> slacks;
        for (const TDB_EDGE* edge : timer().edges())
            STA_SLACK_CALCULATOR().iterate_over_edge_slacks(edge, {},
                                                            [&](const STA_SLACK& slack) { slacks.push_back(slack); });
        return slacks;
    }

    static uint64_t slack_cookie(TDB_NETLIST& netlist) { return sta_debug_compute_outgoing_slack_cookie(netlist); }
};

TEST_F(TIMING_CORNERS, one_corner_analysed_alone_has_the_slacks_that_it_has_among_all_four)
{
    // A benchmark circuit under the default clocks, where there is one.
    std::vector<std::pair<std::string, SDC_CONSTRAINTS>> designs{
        {two_clock_blif({.luts = 120, .registers = 40}),
         {.clocks = {{"clk", 1500, port("clk")}, {"clkb", 2500, port("clkb")}},
          .input_delays = {{port("i*"), "clk", 100, 300}}}}};
    if (const std::optional<FIO_PATH> benchmark = find_benchmark("diffeq"))
        designs.emplace_back(fio_read_file(*benchmark), SDC_CONSTRAINTS{});
    for (const auto& [blif, constraints] : designs) {
        TEST_CHIP design(blif);
        design.fit();
        constrain(constraints);
        const std::vector<STA_SLACK> four = all_slacks();
        ASSERT_GT(four.size(), 1000);

        for (const TDB_CORNER corner : TDB_CORNERS) {
            for (const KIND kind : {KIND::LONG_PATHS, KIND::SHORT_PATHS, KIND::BOTH}) {
                const bool is_hold_only = TDB_TIMING_MODEL(corner).is_hold_only_corner();
                std::vector<STA_SLACK> expected;
                std::ranges::copy_if(four, std::back_inserter(expected), [&](const STA_SLACK& slack) {
                    return slack.corner == corner &&
                           (slack.is_long_path_analysis() ? sta_does_long_paths(kind) : sta_does_short_paths(kind));
                });
                sta_set_corners_for_analysis(models({corner}), kind);
                const std::string name =
                    fmt::format("{} {}", TDB_TIMING_MODEL(corner).get_debug_string(), enum_name(kind));
                EXPECT_EQ(expected.empty(), is_hold_only && kind == KIND::LONG_PATHS) << name;
                EXPECT_EQ(all_slacks(), expected) << name;
                EXPECT_EQ(slack_cookie(timer()), slack_cookie(*TDB_MANAGER::get()->analyze_from_scratch())) << name;
            }
        }
        sta_set_corners_for_analysis(TDB_TIMING_MODEL::get_list_of_timing_models(), KIND::BOTH);
        EXPECT_EQ(all_slacks(), four);
    }
}

TEST_F(TIMING_CORNERS, an_unloaded_corner_has_no_slacks_until_it_is_loaded_again)
{
    TEST_CHIP design(two_clock_blif({.luts = 40, .registers = 20}));
    design.fit();
    const std::vector<STA_SLACK> four = all_slacks();
    TDB_CORNER_MANAGER& corners = TDB_MANAGER::get()->get_corner_manager();
    ASSERT_EQ(corners.get_loaded_timing_models(), TDB_TIMING_MODEL::get_list_of_timing_models());

    corners.clear();
    EXPECT_FALSE(corners.has_corner(TDB_TIMING_MODEL(TDB_CORNER::FAST_COLD)));
    EXPECT_TRUE(all_slacks().empty());
    ASSERT_TRUE(TDB_MANAGER::get()->read_tdb_corners_from_disk(models({TDB_CORNER::FAST_COLD})));
    EXPECT_EQ(corners.get_loaded_timing_models(), models({TDB_CORNER::FAST_COLD}));
    EXPECT_TRUE(std::ranges::all_of(all_slacks(),
                                    [](const STA_SLACK& slack) { return slack.corner == TDB_CORNER::FAST_COLD; }));
    EXPECT_FALSE(all_slacks().empty());

    // Analysing a corner loads it.
    sta_set_corners_for_analysis(models({TDB_CORNER::SLOW_COLD, TDB_CORNER::SLOW_HOT}), KIND::BOTH);
    EXPECT_EQ(corners.get_loaded_timing_models(),
              models({TDB_CORNER::FAST_COLD, TDB_CORNER::SLOW_COLD, TDB_CORNER::SLOW_HOT}));
    PTI_DELAY_ANNOTATOR().build_multicorner(TDB_TIMING_MODEL::get_list_of_timing_models());
    sta_set_corners_for_analysis(TDB_TIMING_MODEL::get_list_of_timing_models(), KIND::BOTH);
    EXPECT_EQ(all_slacks(), four);

    TDB_MANAGER::get()->delete_tdb_netlist();
    EXPECT_FALSE(TDB_MANAGER::get()->read_tdb_corners_from_disk(models({TDB_CORNER::SLOW_HOT})));
}

} // namespace
