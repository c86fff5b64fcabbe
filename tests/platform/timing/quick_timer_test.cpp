#include "platform/core/random.h"
#include "platform/timing/sta_quick_timer.h"
#include "tests/platform/timing/timer_fixture.h"

namespace {

using QUICK_TIMER = TIMER_FIXTURE;

TEST_F(QUICK_TIMER, agrees_with_the_full_timer_on_the_delays_that_it_is_given)
{
    TEST_CHIP design(two_clock_blif({.luts = 150, .registers = 30}));
    constrain({.clocks = {{"clk", 3000, port("clk")}, {"clkb", 4000, port("clkb")}},
               .input_delays = {{port("i*"), "clk", 0, 300}},
               .exceptions = {{.from = cell("r1"), .to = clock("clkb")}}});
    STA_QUICK_TIMER quick;
    GEN_RANDOM random;
    for (const CDB_ATOM_ITERM* iterm : quick.iterms()) {
        TDB_EDGE* edge = timer().get_ic_edge_to_iterm(iterm);
        if (edge->is_clock_path())
            continue;
        const PICOSECONDS delay = random.between(0, 900);
        quick.set_delay(quick.get_index(iterm), delay);
        timer().set_4_delays(edge, {delay});
    }
    quick.analyze();

    const STA_SCOPE scope = STA_SCOPE::setup(TDB_CORNER::SLOW_HOT);
    EXPECT_EQ(quick.get_worst_slack(), STA_SLACK_CALCULATOR().get_summary(scope).worst_slack);
    for (const CDB_ATOM_ITERM* iterm : quick.iterms()) {
        const int index = quick.get_index(iterm);
        ASSERT_EQ(quick.get_slack(index), STA_SLACK_CALCULATOR().get_worst_slack(iterm, scope).value_or(TIME_UNSET));
        EXPECT_EQ(quick.get_criticality(index) == 1, quick.get_slack(index) == quick.get_worst_slack());
    }
}

TEST_F(QUICK_TIMER, favours_the_longest_path_when_nothing_is_constrained)
{
    TEST_CHIP design(".inputs a b\n.outputs y\n.names a n\n0 1\n.names n b y\n11 1");
    const STA_QUICK_TIMER quick;
    const int longer = quick.get_index(design.iterm("y", INPUT_PORT::DATAA));
    const int shorter = quick.get_index(design.iterm("y", INPUT_PORT::DATAB));
    EXPECT_EQ(quick.get_slack(longer), 0);
    EXPECT_EQ(quick.get_slack(shorter), 450);
    EXPECT_EQ(quick.get_critical_path_delay(), 350 + 2 * 440 + 250 + 510);
    EXPECT_FLOAT_EQ(quick.get_criticality(shorter), 1 - 450.0F / 1990);
}

} // namespace
