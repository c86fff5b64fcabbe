// The arithmetic between a slack and a delay budget.
#include "fitter/fdrgn/hold/fdrgn_spar_budgets.h"
#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"
#include "fitter/fdrgn/hold/fdrgn_spar_slack_alloc.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

/// A component that is put together by hand. Every edge is an arc.
class SLACK_POOLS : public testing::Test {
protected:
    struct ARC {
        int source;
        int destination;
        PICOSECONDS hold;
        PICOSECONDS setup = TIME_UNSET;
    };

    void build(const std::vector<ARC>& arcs, int keeper = QGL_INVALID_ID)
    {
        for (const ARC& arc : arcs) {
            while (component.node_count() <= std::max(arc.source, arc.destination))
                component.add_node(nullptr, component.node_count() == keeper);
            component.add_edge({.iterm = netlist.iterm("q", INPUT_PORT::D),
                                .source = arc.source,
                                .destination = arc.destination,
                                .initial = {arc.setup, arc.hold}});
        }
        ASSERT_TRUE(component.sort_topologically());
    }

    void drain_hold()
    {
        drain_slack_pools(component, HOLD_SIDE,
                          [this](const SLACK_POOL& pool) { allocate_equally(component, HOLD_SIDE, pool); });
    }

    std::vector<PICOSECONDS> shares(SLACK_SIDE side) const
    {
        std::vector<PICOSECONDS> result;
        for (const int id : component.arc_edges())
            result.push_back(-component.edge(id).delta[side]);
        return result;
    }

    TEST_NETLIST netlist{".inputs clk a\n .outputs q\n .latch a q re clk 0"};
    SLACK_ALLOC_COMPONENT component{0, false};
};

} // namespace

TEST_F(SLACK_POOLS, LastEdgeOfThePathTakesTheRemainder)
{
    build({{2, 3, -7}, {0, 1, -7}, {1, 2, -7}});
    drain_hold();
    EXPECT_THAT(shares(HOLD_SIDE), ElementsAre(-3, -2, -2));
}

TEST_F(SLACK_POOLS, SideBranchGetsWhatTheWorstPathLeavesIt)
{
    build({{0, 2, -40}, {1, 2, -5}, {2, 3, -40}});
    drain_hold();
    EXPECT_THAT(shares(HOLD_SIDE), ElementsAre(-20, 15, -20));
}

TEST_F(SLACK_POOLS, ViolationIsSharedBySpareSetupAndChargedToIt)
{
    build({{0, 1, -40, 100}, {1, 2, -40, -5}, {2, 3, -40, 300}});
    allocate_proportionally(component, seed_pool(component, HOLD_SIDE), 0.5F);
    EXPECT_THAT(shares(HOLD_SIDE), ElementsAre(-10, 0, -30));
    EXPECT_THAT(shares(SETUP_SIDE), ElementsAre(20, 0, 60));
}

TEST_F(SLACK_POOLS, EdgeIsCoveredOnlyWhileEveryFailingPathHasAnotherArc)
{
    build({{0, 2, -40}, {1, 2, -5}, {2, 3, -40}});
    component.update_coverage(HOLD_SIDE);
    EXPECT_TRUE(component.edge(2).is_covered[HOLD_SIDE]);

    component.edge(1).is_filtered = true;
    component.update_coverage(HOLD_SIDE);
    EXPECT_FALSE(component.edge(2).is_covered[HOLD_SIDE]);
    EXPECT_TRUE(component.edge(0).is_covered[HOLD_SIDE]);
}

TEST_F(SLACK_POOLS, EndsOnASlackDiscontinuity)
{
    build({{0, 1, 35}, {1, 2, 70}});
    drain_hold();
    EXPECT_FALSE(seed_pool(component, HOLD_SIDE).edges.empty());
}

TEST_F(SLACK_POOLS, LoopThroughAKeeperIsOnePath)
{
    build({{1, 2, -30}, {2, 0, -30}, {0, 1, -30}}, 0);
    drain_hold();
    EXPECT_THAT(shares(HOLD_SIDE), ElementsAre(-10, -10, -10));
}

TEST(DELAY_BUDGETS, MinimumFollowsSlackIterationAndHistory)
{
    const ARC_INFO overshot{.budget = {150, 400}, .achieved = {160, 160}};
    const struct {
        PICOSECONDS delay;
        PICOSECONDS slack;
        int iteration;
        const ARC_INFO* last;
        PICOSECONDS minimum;
    } cases[] = {
        {100, -30, 3, nullptr, 130},   {100, -30, 6, nullptr, 230}, {100, 40, 6, nullptr, 60},
        {100, 200, 0, nullptr, 0},     {5, -30, 0, nullptr, 30},    {100, TIME_UNSET, 0, nullptr, TIME_UNSET},
        {100, -30, 1, &overshot, 190}, {100, 30, 1, &overshot, 70},
    };
    const SPAR_SETTINGS settings;
    for (const auto& row : cases) {
        const ARC_INFO arc{.hold_slack = row.slack, .sta_delay = {row.delay, row.delay}};
        EXPECT_EQ(SPAR_BUDGET_RULES(settings, row.iteration, 1).minimum_for(arc, row.last), row.minimum)
            << "row " << &row - cases;
    }
}

TEST(DELAY_BUDGETS, MaximumGivesWayToTheMinimum)
{
    const SPAR_SETTINGS settings;
    const SPAR_BUDGET_RULES rules(settings, 0, 0.8F);
    EXPECT_EQ(rules.widen({200, 80}).max, 250);
    EXPECT_EQ(rules.widen({0, -10}).max, 50);
    EXPECT_EQ(rules.widen({TIME_UNSET, -10}).max, -10);
}

TEST(ARC_STATES, FollowTheLastRecord)
{
    using enum ARC_STATE;
    constexpr bool HOLD = true;
    constexpr bool SETUP = false;
    const struct {
        bool failure;
        std::optional<ARC_STATE> last;
        uint8_t attempts;
        PICOSECONDS achieved; // against a maximum of 100
        int iteration;
        std::optional<ARC_STATE> next;
    } cases[] = {
        {HOLD, {}, 0, 0, 9, FIX_HOLD},
        {SETUP, {}, 0, 0, 8, FIX_SETUP},
        {SETUP, {}, 0, 0, 9, {}},
        {HOLD, FIX_HOLD, 3, 0, 9, FALLBACK},
        {HOLD, FIX_HOLD, 0, 0, 4, FIX_HOLD},
        {SETUP, FIX_HOLD, 1, 101, 9, FIX_SETUP},
        {SETUP, FIX_HOLD, 0, 0, 4, {}},
        {SETUP, FIX_SETUP, 1, 100, 4, FIX_SETUP},
        {SETUP, FIX_SETUP, 1, 101, 4, RELAX_HOLD},
        {HOLD, FIX_SETUP, 1, 0, 4, FIX_HOLD},
        {HOLD, FIX_SETUP, 0, 0, 4, FALLBACK},
        {HOLD, RELAX_HOLD, 1, 0, 4, RELAX_HOLD},
        {HOLD, RELAX_HOLD, 0, 0, 4, FALLBACK},
    };
    for (const auto& row : cases) {
        const ARC_INFO last{.budget = {0, 100},
                            .achieved = {0, row.achieved},
                            .state = row.last.value_or(INVALID),
                            .setup_attempts = row.attempts};
        EXPECT_EQ(choose_arc_state(row.failure, row.last ? &last : nullptr, row.iteration, {}), row.next)
            << "row " << &row - cases;
    }
}
