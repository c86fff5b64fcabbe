#include "fitter/fitx/router/fitx_fanout_table.h"
#include "fitter/fitx/router/fitx_nc_router.h"
#include "platform/core/debug_channel.h"
#include "platform/core/settings.h"
#include "platform/placement/port_map.h"
#include "tests/fitter/fitx/bench_fixture.h"

#include <map>
#include <regex>
#include <set>

namespace {

using testing::HasSubstr;

constexpr std::string_view PIPELINE = ".model m\n.inputs clk a b\n.outputs y\n.latch a r re clk 0\n"
                                      ".names r b y\n11 1\n.end\n";

/// Twenty signals run from the LAB at (1, 1) to that at (3, 1). Nothing is left for the placer to put at random.
std::string crowded_blif(std::string& placement)
{
    std::string blif = ".model m\n.inputs a\n";
    for (int n = 0; n < 20; ++n) {
        blif += fmt::format(".names a s{0}\n0 1\n.names s{0} t{0}\n0 1\n", n);
        placement += fmt::format("fitx_place_atom -atom s{0} -location X1_Y1_N{1}\n"
                                 "fitx_place_atom -atom t{0} -location X3_Y1_N{1}\n",
                                 n, n * 3);
    }
    return blif + ".outputs t0\n.end\n";
}

TEST(ROUTER, NegotiatesCongestionAwayUnlessToldToIgnoreIt)
{
    std::string placement;
    const TEST_BENCH bench(crowded_blif(placement), "", {.width = 8, .height = 6, .tracks = 5});
    bench.tcl(placement + "fitx_place_unplaced_auto");
    MSG_DEBUG_CAPTURE log("FITX");
    {
        const CFG_OVERRIDE single_pass("fitx_ignore_congestion", "on");
        bench.tcl("fitx_route_auto");
    }
    EXPECT_FALSE(log.contains("Starting routing iteration 1"));
    EXPECT_THAT(bench.faults(), testing::Contains(HasSubstr("short")));

    bench.chip().get_routing().clear();
    bench.expect_sound_finish();
    EXPECT_TRUE(log.contains("Starting routing iteration 1"));
}

TEST(ROUTER, GoesRoundAnElementThatHasReachedItsFanoutLimit)
{
    const DEV_DEVICE device({.width = 12, .height = 12, .tracks = 24});
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    const GID wire = graph.get_gid("H4_X3_Y5_N0_I0");
    const auto limit = static_cast<size_t>(graph.get_element(wire).get_fanout_limit());
    ASSERT_GT(graph.fanout_gids(wire).size(), limit);
    FITX_NET net;
    for (const GID neighbour : graph.fanout_gids(wire).first(limit + 1))
        net.push_back({index_of(wire), index_of(neighbour)});

    const CDB_BARE_ROUTES routes = FITX_NC_ROUTER(1).route(graph, {net}).value();
    EXPECT_EQ(routes.children(routes.first_root()).size(), limit);
}

TEST(ROUTER, RunsThroughAFabricRegisterThatStandsOnTheWay)
{
    for (const bool is_on_the_way : {true, false}) {
        const TEST_BENCH bench(PIPELINE);
        bench.tcl("fitx_mark_as_hipi -atom r; fitx_mark_as_hipi -atom y; fitx_mark_as_hipi -atom nobody");
        EXPECT_THAT(bench.error_of("fitx_place_unplaced_auto"), HasSubstr("Could not find a dev element for node r ("));

        const DYGR_ROUTE_INFO& graph = bench.chip().get_device().get_route_info();
        const GID pin = U2B2_PORT_MAP_DB::get_pin(
            find_iterm(bench.top(), "y", is_on_the_way ? INPUT_PORT::DATAA : INPUT_PORT::DATAB));
        const DYGR_ROUTE_ELEMENT& mux = graph.get_element(graph.fanin_gids(pin).front());
        bench.tcl(fmt::format("fitx_place_atom -atom r -dev_element lab_re -x {} -y {} -z {} -i {}", mux.get_x(),
                              mux.get_y(), mux.get_z(), mux.get_index()));
        if (is_on_the_way) {
            bench.expect_sound_finish();
        } else {
            EXPECT_EQ(bench.error_of("fitx_route_auto"),
                      "The routes that were found could not be stored as the design's routing");
            EXPECT_FALSE(bench.chip().has_routing_information());
        }
    }
}

/// Whether some path from the element reaches another tile, found by walking forward from it.
bool can_leave_its_tile(const DYGR_ROUTE_INFO& graph, GID start)
{
    std::set<GID> seen{start};
    std::vector<GID> pending{start};
    while (!pending.empty()) {
        const GID gid = pending.back();
        pending.pop_back();
        for (const GID next : graph.fanout_gids(gid)) {
            if (graph.get_element(next).get_xy() != graph.get_element(start).get_xy())
                return true;
            if (seen.insert(next).second)
                pending.push_back(next);
        }
    }
    return false;
}

TEST(ROUTER, KnowsWhichElementsCannotLeaveTheirTile)
{
    const DEV_DEVICE device({.width = 8, .height = 8, .tracks = 8});
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    const FITX_FANOUT_TABLE table(graph);
    std::map<DEVICE_ELEMENT, std::set<bool>> bound_by_kind;
    for (uint32_t element = 0; element < graph.size(); ++element) {
        const GID gid = routing_gid(element);
        ASSERT_EQ(table.is_bound(element), !can_leave_its_tile(graph, gid)) << graph.get_name(gid);
        bound_by_kind[graph.get_dev_element_from_gid(gid)].insert(table.is_bound(element));
    }
    // The input side of a block, which every wire that passes names, against the wires themselves.
    for (const DEVICE_ELEMENT kind : {DEVICE_ELEMENT::LAB_LINE, DEVICE_ELEMENT::LAB_RE, DEVICE_ELEMENT::LAB_DELAY,
                                      DEVICE_ELEMENT::BLOCK_INPUT_PIN, DEVICE_ELEMENT::BLOCK_INPUT_HIPI})
        EXPECT_EQ(bound_by_kind[kind], std::set{true});
    for (const DEVICE_ELEMENT kind : {DEVICE_ELEMENT::H1, DEVICE_ELEMENT::H4, DEVICE_ELEMENT::V1, DEVICE_ELEMENT::V4})
        EXPECT_EQ(bound_by_kind[kind], std::set{false});
}

/// The elements of each tree in pre-order.
std::vector<uint32_t> elements_of(const CDB_BARE_ROUTES& routes)
{
    std::vector<uint32_t> elements;
    for (const int node : routes.preorder())
        elements.push_back(static_cast<uint32_t>(routes[node]));
    return elements;
}

TEST(ROUTER, QueuesOnlyWhatCanReachTheSinkButDumpsEveryNeighbour)
{
    const DEV_DEVICE device({.width = 12, .height = 12, .tracks = 24});
    const DYGR_ROUTE_INFO& graph = device.get_route_info();
    // From the first LAB to three others far apart.
    const std::span<const GID> labs = device.get_place_info().get_locations(DEVICE_ELEMENT::LAB);
    ASSERT_GT(labs.size(), 40U);
    const uint32_t source = index_of(graph.get_block_pin(labs[0], BLOCK_PIN::LUT_OUTPUT, 0));
    FITX_NET net;
    for (const size_t lab : {labs.size() - 1, labs.size() / 2, labs.size() / 3})
        net.push_back({source, index_of(graph.get_block_pin(labs[lab], BLOCK_PIN::LUT_INPUT, 5))});

    const auto route = [&](bool dump_wavefront, size_t& queued) {
        const CFG_OVERRIDE dump("fitx_dump_routing_wavefront", dump_wavefront ? "on" : "off");
        return FITX_NC_ROUTER(1).route(graph, {net},
                                       [&](const FITX_NC_ROUTER_ITERATION& iteration) { queued = iteration.queued; });
    };
    size_t queued_with_skipping = 0;
    size_t queued_by_the_dump = 0;
    const CDB_BARE_ROUTES skipping = route(false, queued_with_skipping).value();
    MSG_DEBUG_CAPTURE log("FITX");
    const CDB_BARE_ROUTES dumped = route(true, queued_by_the_dump).value();

    EXPECT_EQ(elements_of(skipping), elements_of(dumped));
    EXPECT_LT(queued_with_skipping * 3, queued_by_the_dump);
    std::set<uint32_t> listed;
    const std::regex queuing("Queuing (\\d+) cost: ");
    for (auto line = std::sregex_iterator(log.text().begin(), log.text().end(), queuing);
         line != std::sregex_iterator(); ++line)
        listed.insert(static_cast<uint32_t>(std::stoul((*line)[1])));
    // Every element that the tree goes on from was expanded, so all of its neighbours were listed, or are in the tree.
    const std::vector<uint32_t> tree = elements_of(dumped);
    for (const int node : dumped.preorder()) {
        if (dumped.children(node).empty())
            continue;
        for (const GID next : graph.fanout_gids(routing_gid(dumped[node])))
            EXPECT_TRUE(listed.contains(index_of(next)) || std::ranges::count(tree, index_of(next)) != 0)
                << graph.get_name(next);
    }
}

TEST(ROUTER, AFailureStoresNothing)
{
    struct CASE {
        std::string_view blif;
        std::string_view script;
        std::string_view error;
    };
    constexpr std::string_view CASCADE = ".model m\n.inputs clk a\n.outputs p\n"
                                         ".subckt mac AX[0]=a CLK[0]=clk CHAINOUT[0]=link\n.cname first\n"
                                         ".subckt mac CHAININ[0]=link CLK[0]=clk RESULTA[0]=p\n.cname second\n.end\n";
    constexpr std::string_view TWINS = ".model m\n.inputs a\n.outputs x y\n.conn a x\n.conn a y\n.end\n";
    constexpr std::string_view ON_ONE_SITE = "foreach n {x y} {fitx_place_atom -atom $n -location X1_Y1_N0}";
    const std::string single_pass = fmt::format("{}; set_setting fitx_ignore_congestion on", ON_ONE_SITE);
    const CASE cases[] = {
        {CASCADE, "set_assignment -to second REGION {0 9 13 13}; set_assignment -to first REGION {0 0 13 3}",
         "Could not find route from BLOCK_OUTPUT_PIN_"},
        {PIPELINE, "fitx_place_unplaced_auto; fitx_route_auto",
         "The design is routed already: fitx_route_auto routes a stage loaded before routing"},
        {PIPELINE, "fitx_place_atom -atom y -dev_element lab -gid 0", "An illegal GID was found for iterm DATA"},
        {TWINS, ON_ONE_SITE, "Nets still compete after 100 routing iterations"},
        {TWINS, single_pass, "Router did not converge on first iteration in ignore_congestion mode - fail!"},
    };
    for (const CASE& failure : cases) {
        const CFG_OVERRIDE restored("fitx_ignore_congestion", "off");
        const TEST_BENCH bench(failure.blif);
        bench.tcl(failure.script);
        bench.tcl("fitx_place_unplaced_auto");
        const std::string before = bench.checksum();
        EXPECT_THAT(bench.error_of("fitx_route_auto"), HasSubstr(failure.error));
        EXPECT_EQ(bench.checksum(), before) << failure.error;
    }
}

} // namespace
