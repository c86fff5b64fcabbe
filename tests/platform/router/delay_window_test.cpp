#include "platform/core/random.h"
#include "tests/platform/router/router_fixtures.h"

namespace {

constexpr PICOSECONDS MOST_OVERSHOOT = 100;
/// A coarse device fails a window only now and then, on a near connection that has little room for a detour.
constexpr uint64_t SEEDS = 40;

TEST(DelayWindows, MinimaAreReachedCloselyAndOtherRoutesStay)
{
    struct CASE {
        double share_of_sinks;
        PICOSECONDS least_added;
        PICOSECONDS most_added;
    };
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
        for (const CASE& test : {CASE{0.15, 50, 500}, CASE{0.05, 50, 60}, CASE{0.02, 1000, 4000}}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << test.least_added << " ps added");
            TEST_CHIP design(random_blif({.luts = 200, .registers = 120, .seed = seed}));
            design.fit(seed);
            GEN_RANDOM random(seed);
            std::vector<CDB_ATOM_ITERM*> sinks = data_sinks_of(design);
            std::erase_if(sinks, [&](const CDB_ATOM_ITERM*) { return !random.chance(test.share_of_sinks); });
            VODAZ::DELAY_BUDGETS budgets;
            for (CDB_ATOM_ITERM* sink : sinks)
                budgets[sink] = {{.min = delay_of(design, sink) + random.between(test.least_added, test.most_added)}};
            const ROUTES others = routes_of(design, sinks);

            const VODAZ::IR_RESULT result = reroute(design, sinks, {.delay_budgets = &budgets});

            for (CDB_ATOM_ITERM* sink : sinks) {
                const PICOSECONDS delay = delay_of(design, sink);
                EXPECT_GE(delay, budgets[sink][0].min);
                EXPECT_LT(delay, budgets[sink][0].min + MOST_OVERSHOOT);
                EXPECT_EQ(result.get_delay_estimate(nullptr, sink).at(0).min, delay);
            }
            EXPECT_EQ(routes_of(design, sinks), others);
            EXPECT_LEGAL(design);
        }
    }
}

TEST(DelayWindows, WhatCannotBeMetIsNoFailure)
{
    TEST_CHIP design(random_blif({}));
    design.fit();
    const std::vector<CDB_ATOM_ITERM*> sinks = data_sinks_of(design);
    const auto reach = [&](VODAZ::DELAY_BUDGET budget) {
        const VODAZ::DELAY_BUDGETS budgets{{sinks[0], {budget}}};
        EXPECT_TRUE(reroute(design, {sinks[0]}, {.delay_budgets = &budgets}).routing_succeeded());
        return delay_of(design, sinks[0]);
    };
    const PICOSECONDS first = delay_of(design, sinks[0]);
    EXPECT_GE(reach({.min = TIME_UNSET - 1}), first);
    EXPECT_GE(reach({.min = 900, .max = 100}), 900);
    EXPECT_LE(reach({.max = -50}), first);

    VODAZ::DELAY_BUDGETS more_than_all_wires;
    for (const CDB_ATOM_ITERM* sink : sinks)
        more_than_all_wires[sink] = {{.min = 20'000}};
    EXPECT_TRUE(reroute(design, sinks, {.delay_budgets = &more_than_all_wires}).routing_succeeded());
    EXPECT_LEGAL(design);
}

} // namespace
