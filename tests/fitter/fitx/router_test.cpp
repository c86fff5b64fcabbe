#include "fitter/fitx/router/fitx_nc_router.h"
#include "platform/core/debug_channel.h"
#include "platform/placement/port_map.h"
#include "tests/fitter/fitx/bench_fixture.h"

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
