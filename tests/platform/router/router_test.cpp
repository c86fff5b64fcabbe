#include "platform/core/random.h"
#include "platform/device/block_layout.h"
#include "platform/device/dygr_route_info.h"
#include "platform/engines/placer/placer.h"
#include "platform/placement/place_db.h"
#include "platform/timing/sta_quick_timer.h"
#include "tests/platform/router/router_fixtures.h"

#include <fmt/format.h>

#include <numeric>

namespace {

using testing::IsEmpty;
using VODAZ::IR_FAILURE;

const RANDOM_CIRCUIT CIRCUIT{.luts = 300, .registers = 80};

bool uses_clock_network(TEST_CHIP& design, const CDB_ATOM_ITERM* sink)
{
    const std::vector<GID> route = route_of(design.routing(), sink);
    return std::any_of(route.begin(), route.end(), [&](GID element) {
        return design.routing().get_dygr_route_info().get_element(element).is_clock_network();
    });
}

/// After a failure, the only thing wrong is that the listed sinks have no route at all.
void expect_only_listed_sinks_open(TEST_CHIP& design, const VODAZ::IR_RESULT& result)
{
    EXPECT_THAT(route_find_unrouted(design.routing(), design.top()),
                testing::UnorderedElementsAreArray(result.unrouted));
    for (const CDB_ATOM_ITERM* sink : result.unrouted)
        EXPECT_EQ(design.routing().find(sink), RECORD_ID::NONE);
    EXPECT_EQ(design.faults().size(), result.unrouted.size());
}

TEST(Router, RoutesEveryFamilyLegallyAndRepeatably)
{
    for (FAMILY family : {FAMILY::KR, FAMILY::QZ, FAMILY::VH_15}) {
        std::set<std::string> checksums;
        for (int run = 0; run < 2; ++run) {
            TEST_CHIP design(random_blif(CIRCUIT), {.family = family});
            design.fit();
            EXPECT_LEGAL(design);
            for (const CDB_ATOM_ITERM* sink : design.sinks())
                EXPECT_EQ(uses_clock_network(design, sink), sink->is_global());
            checksums.insert(design.checksum());
        }
        EXPECT_EQ(checksums.size(), 1U);
    }
}

TEST(Router, RoutesChainsHardBlocksAndDerivedClocks)
{
    std::string blif = R"(.inputs clk en a0 a1 a2
        .outputs t29 y
        .subckt clock_gate INCLK=clk ENA=en OUTCLK=c0
        .subckt pll INCLK=clk OUTCLK=c1
        .subckt clock_buffer INCLK=a0 OUTCLK=c2
        .subckt ram RADDR[0]=a0 WADDR[0]=t1 PORTADATAIN=t2 CLK=clk WE=en DATAOUT=m
        .subckt lutram RADDR[0]=a1 WADDR[0]=t1 PORTADATAIN=m CLK=clk WE=en DATAOUT=l
        .subckt mac AX[0]=l AX[1]=l AY[0]=a2 CLK[0]=clk RESULTA[0]=r
        .subckt periphery D[0]=r CLK=clk Q[0]=y
        .names k0
    )";
    for (int bit = 0; bit < 30; ++bit) {
        blif += fmt::format(".subckt lcell DATAA=a{1} DATAB=t{0} CIN=k{0} SUMOUT=s{0} COUT=k{2}\n"
                            ".subckt dff D=s{0} CLK=c{1} ENA=a{1} CLRN=en Q=t{0}\n",
                            bit, bit / 10, bit + 1);
    }
    TEST_CHIP design(blif);
    design.fit();
    EXPECT_LEGAL(design);
    // Links between LABs and from pads are one dedicated edge.
    for (const CDB_ATOM_ITERM* sink : design.sinks()) {
        if (sink->get_source()->get_port_type() == OUTPUT_PORT::COUT || sink->get_my_node()->is_io_ibuf()) {
            EXPECT_EQ(route_of(design.routing(), sink).size(), 2U);
        }
    }
}

TEST(Router, RoutesTheBenchmarks)
{
    for (const char* name : {"b12", "tseng", "sin"}) {
        const std::optional<FIO_PATH> path = find_benchmark(name);
        if (!path)
            GTEST_SKIP() << "the benchmark circuits are not here";
        TEST_CHIP design(fio_read_file(*path));
        design.fit();
        EXPECT_LEGAL(design);
    }
}

TEST(Router, TimingAnalysisShortensTheCriticalPath)
{
    const auto critical_path = [](bool timing_driven) {
        TEST_CHIP design(random_blif({.luts = 600, .registers = 40}));
        design.place();
        design.route({.timing_driven = timing_driven});
        STA_QUICK_TIMER timer;
        timer.analyze();
        return timer.get_critical_path_delay();
    };
    EXPECT_LT(critical_path(true), critical_path(false));
}

TEST(Router, TooFewTracksLeaveLegalRoutesAndServePriorityFirst)
{
    TEST_CHIP design(random_blif(CIRCUIT), {.tracks = 3});
    design.place();
    std::vector<int> overuse;
    std::vector<VODAZ::IR_NEGOTIATION_END> heard;
    const VODAZ::IR_RESULT result =
        design.route({.timing_driven = true,
                      .place_fabric_registers = true,
                      .on_pass = [&](int overused) { overuse.push_back(overused); },
                      .on_negotiation_end = [&](const VODAZ::IR_NEGOTIATION_END& end) { heard.push_back(end); }});
    ASSERT_EQ(result.failure, IR_FAILURE::NO_ROUTE);
    expect_only_listed_sinks_open(design, result);

    // Why negotiation gave up is told before the last pass, and again with the result.
    ASSERT_EQ(heard.size(), 1U);
    ASSERT_TRUE(result.negotiation_end);
    EXPECT_EQ(result.negotiation_end->passes, std::ssize(overuse));
    EXPECT_EQ(result.negotiation_end->overused_elements, overuse.back());
    EXPECT_GT(overuse.back(), 0);
    EXPECT_FALSE(result.negotiation_end->reached_pass_limit);
    EXPECT_GE(result.negotiation_end->connections_to_reroute, std::ssize(result.unrouted));
    EXPECT_EQ(heard[0].connections_to_reroute, result.negotiation_end->connections_to_reroute);

    const VODAZ::ROUTER_PRIORITIES priorities{{result.unrouted.front(), 1}, {result.unrouted.back(), 1}};
    design.routing().clear();
    design.route({.router_priority = &priorities});
    EXPECT_TRUE(route_is_complete(design.routing(), result.unrouted.front()));
    EXPECT_TRUE(route_is_complete(design.routing(), result.unrouted.back()));
}

// What the last pass leaves open has no way left: alone, with all else in place, it finds none either.
TEST(Router, LeavesOpenOnlyWhatHasNoWayLeft)
{
    TEST_CHIP design(random_blif(CIRCUIT), {.tracks = 3});
    design.place();
    const VODAZ::IR_RESULT result = design.route();
    ASSERT_EQ(result.failure, IR_FAILURE::NO_ROUTE);
    ASSERT_GT(result.unrouted.size(), 3U);
    for (CDB_ATOM_ITERM* sink : result.unrouted) {
        VODAZ::INCREMENTAL_ROUTER router(design.chip(), {});
        router.add_connection(sink);
        EXPECT_FALSE(router.route_all_new_connections().routing_succeeded());
    }
}

// A route that cannot be made ends once that is certain: a connection walled in at its target is shown so by going back
// from there, no search is made again where the first left nothing out, and no probe looks for routes to move out of
// the way where every route is being made anew. The steps of the searches count that work whatever the machine.
TEST(Router, FailsARouteThatCannotBeMadeInFewSteps)
{
    TEST_CHIP design(random_blif(CIRCUIT), {.tracks = 3});
    design.place();
    const VODAZ::IR_RESULT result =
        design.route({.timing_driven = true, .place_fabric_registers = true, .aggressive_routability = true});
    ASSERT_EQ(result.failure, IR_FAILURE::NO_ROUTE);
    // 161 a connection when this was written; 191 without the proof from the target, 302 with the probe.
    constexpr int64_t STEPS_PER_CONNECTION = 175;
    EXPECT_LT(result.search_steps, STEPS_PER_CONNECTION * std::ssize(design.sinks()));
}

// So that a user who waits for a route hears of it between the lines of the passes, the last one above all.
TEST(Router, TellsWithinEachPassHowManyConnectionsAreLeft)
{
    TEST_CHIP design(random_blif(CIRCUIT), {.tracks = 3});
    design.place();
    // What each pass heard; a pass of negotiation ends with its line, and the next begins.
    std::vector<std::vector<int>> left(1);
    std::optional<VODAZ::IR_NEGOTIATION_END> end;
    const VODAZ::IR_RESULT result =
        design.route({.on_pass = [&](int) { left.emplace_back(); },
                      .on_negotiation_end = [&](const VODAZ::IR_NEGOTIATION_END& heard) { end = heard; },
                      .on_progress = [&](int connections_left) { left.back().push_back(connections_left); }});
    ASSERT_EQ(result.failure, IR_FAILURE::NO_ROUTE);
    ASSERT_TRUE(end);
    ASSERT_EQ(std::ssize(left), end->passes + 1);
    for (const std::vector<int>& pass : left) {
        ASSERT_THAT(pass, testing::Not(IsEmpty()));
        EXPECT_TRUE(std::is_sorted(pass.rbegin(), pass.rend()));
        EXPECT_GE(pass.back(), 0);
    }
    EXPECT_LT(left.front().front(), std::ssize(design.sinks()));
    // The last pass routes anew what negotiation left shared, one connection after the other.
    std::vector<int> countdown(static_cast<size_t>(end->connections_to_reroute));
    std::iota(countdown.rbegin(), countdown.rend(), 0);
    EXPECT_EQ(left.back(), countdown);
}

TEST(Router, EachGlobalClockTakesOneNetworkUntilThereAreNone)
{
    for (int clocks : {GLOBAL_NETWORKS, GLOBAL_NETWORKS + 1}) {
        std::string blif = ".inputs d\n";
        for (int n = 0; n < clocks; ++n)
            blif +=
                fmt::format(".inputs c{0}\n.outputs q{0}\n.latch d p{0} re c{0} 0\n.latch p{0} q{0} re c{0} 0\n", n);
        TEST_CHIP design(blif);
        design.place();
        for (CDB_ATOM_ITERM* sink : design.sinks()) {
            if (sink->is_used_as(INPUT_PORT::CLK))
                sink->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
        }
        const VODAZ::IR_RESULT result = design.route();
        EXPECT_EQ(result.failure, clocks > GLOBAL_NETWORKS ? IR_FAILURE::CLOCK_OVERUSE : IR_FAILURE::NONE);
        EXPECT_EQ(result.unrouted.size(), clocks > GLOBAL_NETWORKS ? 2U : 0U);
        expect_only_listed_sinks_open(design, result);
    }
}

TEST(Router, MendsWhatMovedCellsBreakAndNothingElse)
{
    TEST_CHIP design(random_blif(CIRCUIT));
    design.fit();
    GEN_RANDOM random;
    for (int move = 0; move < 30; ++move) {
        CDB_ATOM_NODE* atom = design.atom(fmt::format("{}{}", move % 2 ? 'n' : 'r', random.below(80)));
        atom->set_location_index(place_find_nearest_site(atom, {random.between(1, 8), random.between(1, 8)}));
        for (CDB_ATOM_NODE* other : design.top().nodes()) {
            for (const CDB_ATOM_ITERM* iterm : other->iterms()) {
                if (!route_is_needed(iterm) && design.routing().find(iterm) != RECORD_ID::NONE)
                    CDB_RE_ROUTING_MODIFIER(design.routing(), "test").erase_leaf(design.routing().find(iterm));
            }
        }
        const std::vector<CDB_ATOM_ITERM*> broken = route_find_unrouted(design.routing(), design.top());
        const ROUTES others = routes_of(design, broken);
        ASSERT_EQ(design.route({}).rerouted, broken);
        ASSERT_EQ(routes_of(design, broken), others);
        EXPECT_LEGAL(design);
    }
}

TEST(Router, ChangesNothingWithoutCommitOrInReadOnlyNetlists)
{
    TEST_CHIP design(random_blif({}));
    design.fit();
    const std::string before = design.checksum();
    CDB_ATOM_ITERM* sink = data_sinks_of(design).front();
    const VODAZ::DELAY_BUDGETS budgets{{sink, {{.min = 2000}}}};
    {
        VODAZ::INCREMENTAL_ROUTER router(design.chip(), {.delay_budgets = &budgets});
        router.reroute_connection(sink);
        EXPECT_GE(router.route_all_new_connections().get_delay_estimate(nullptr, sink).at(0).min, 2000);
    }
    EXPECT_EQ(design.checksum(), before);

    design.top().set_modifiable(false);
    EXPECT_THAT(reroute(design, {sink}, {.delay_budgets = &budgets}).rerouted, IsEmpty());
    EXPECT_EQ(design.checksum(), before);
}

TEST(Router, KeepsOffReservedElements)
{
    TEST_CHIP design(random_blif({}));
    design.fit();
    std::vector<GID> wires;
    for (const auto& [sink, route] : routes_of(design)) {
        std::copy_if(route.begin(), route.end(), std::back_inserter(wires), [&](GID element) {
            return design.routing().get_dygr_route_info().get_element(element).get_length() > 1;
        });
    }
    design.routing().clear();
    design.chip().get_place_db().set_reserved(wires);
    EXPECT_TRUE(design.route().routing_succeeded());
    for (GID wire : wires)
        EXPECT_FALSE(design.routing().is_used(wire));
}

TEST(Router, MovesOtherRoutesOnlyWhenAggressive)
{
    TEST_CHIP design(random_blif(CIRCUIT));
    design.fit();
    CDB_RE_ROUTING& routing = design.routing();
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    CDB_ATOM_ITERM* sink = design.oterm("i0~input")->get_first_fanout();
    const GID pin = U2B2_PORT_MAP_DB::get_pin(sink);
    for (CDB_ATOM_ITERM* any : design.oterm("i0~input")->fanout())
        CDB_RE_ROUTING_MODIFIER(routing, "test").erase_leaf(routing.find(any));
    std::vector<GID> free_lines;
    for (GID line : graph.fanin_gids(graph.fanin_gids(pin).front())) {
        if (!routing.is_used(line) && graph.get_dev_element_from_gid(line) == DEVICE_ELEMENT::LAB_LINE)
            free_lines.push_back(line);
    }
    design.chip().get_place_db().set_reserved(free_lines);

    EXPECT_THAT(design.route({}).unrouted, testing::Contains(sink));
    const VODAZ::IR_RESULT aggressive = design.route({.aggressive_routability = true});
    EXPECT_THAT(aggressive.unrouted, IsEmpty());
    EXPECT_FALSE(aggressive.negotiation_end);
    EXPECT_LEGAL(design);
}

TEST(Router, CompletesPartialTreesOverWhatIsLeftOfThem)
{
    TEST_CHIP design(random_blif({}));
    design.fit();
    CDB_RE_ROUTING& routing = design.routing();
    CDB_RE_ROUTING_MODIFIER modifier(routing, "test");
    const auto make_virtual = [&](GID element) {
        const RECORD_ID record = routing.find(element);
        modifier.move_children(record, modifier.insert_virtual_sink(routing.get_parent(record)));
        modifier.erase(record);
    };

    // A detour is a way that the router would not find again by itself.
    CDB_ATOM_ITERM* sink = data_sinks_of(design).front();
    const VODAZ::DELAY_BUDGETS budgets{{sink, {{.min = 1200}}}};
    reroute(design, {sink}, {.delay_budgets = &budgets});
    std::vector<GID> kept = route_of(routing, sink);
    make_virtual(kept[kept.size() / 2]);
    kept.erase(kept.begin() + static_cast<ptrdiff_t>(kept.size() / 2));
    EXPECT_FALSE(route_is_complete(routing, sink));
    design.route({});
    EXPECT_THAT(route_of(routing, sink), testing::IsSupersetOf(kept));
    EXPECT_LEGAL(design);

    for (const CDB_ATOM_ITERM* data : data_sinks_of(design)) {
        std::vector<GID> route = route_of(routing, data);
        route.pop_back();
        std::for_each(route.begin(), route.end(), make_virtual);
    }
    EXPECT_TRUE(design.route({}).routing_succeeded());
    EXPECT_LEGAL(design);
}

} // namespace
