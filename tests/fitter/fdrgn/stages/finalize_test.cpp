#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/engines/router/vodaz.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/fitter_marks.h"
#include "platform/placement/port_map.h"
#include "platform/routing/connections.h"
#include "platform/tcl/package.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

constexpr std::string_view SHIFT_REGISTER = R"(.model top
.inputs clk d
.outputs r3
.latch d r0 re clk 0
.latch r0 r1 re clk 0
.latch r1 r2 re clk 0
.latch r2 r3 re clk 0
.end
)";

// The elements from the driver down to an input; NONE stands for a virtual record.
std::vector<GID> route_to(const CDB_ATOM_ITERM* sink)
{
    const CDB_RE_ROUTING& routing = TEST_FIT::chip().get_routing();
    std::vector<GID> gids;
    if (const RECORD_ID leaf = routing.find(sink); leaf != RECORD_ID::NONE)
        for (const RECORD_ID record : routing.path_to(leaf))
            if (!routing.is_port(record))
                gids.push_back(routing.get_gid(record));
    return gids;
}

std::map<CDB_ATOM_LOGICAL_PORT, std::vector<GID>> all_routes(bool only_global = false)
{
    std::map<CDB_ATOM_LOGICAL_PORT, std::vector<GID>> routes;
    for (const CDB_ATOM_NODE* atom : TEST_FIT::top().nodes())
        for (const CDB_ATOM_ITERM* sink : atom->iterms())
            if (route_is_needed(sink) && (sink->is_global() || !only_global))
                routes[sink] = route_to(sink);
    return routes;
}

// Routes a placed design with these registers on fabric sites along their routes.
testing::AssertionResult route_through_fabric_registers(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        TEST_FIT::atom(name)->set_location_index(GID::NONE);
        TEST_FIT::atom(name)->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    }
    VODAZ::INCREMENTAL_ROUTER router(TEST_FIT::chip(), {.place_fabric_registers = true});
    for (CDB_ATOM_ITERM* sink : route_find_unrouted(TEST_FIT::chip().get_routing(), TEST_FIT::top()))
        router.add_connection(sink);
    if (!router.route_all_new_connections().routing_succeeded())
        return testing::AssertionFailure() << "unroutable";
    router.commit();
    return testing::AssertionSuccess();
}

TEST(RouteFixup, RepairsHoldAndLeavesTheClockAlone)
{
    const CFG_OVERRIDE no_irspar("fdrgn_finalize_irspar", "off");
    for (const FAMILY family : {FAMILY::KR, FAMILY::VH_50}) {
        TEST_FIT fit(SHIFT_REGISTER, {.family = family});
        fit.tcl("set_clock_latency 0.3 r2");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        ASSERT_LT(worst_slack(STA_SCOPE::hold()), 0);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        const auto clock_routes = all_routes(true);

        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
        EXPECT_EQ(fit.messages.count("FDRGN_FITTER_ROUTE_FIXUP_END"), family == FAMILY::KR);
        EXPECT_EQ(all_routes(true), clock_routes);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

// Finalize asks for every corner of its timing netlist up front, but on family 50 leaves them to the timer
// (fdrgn_finalize_load_corners_upfront). Both ways ask for the same corners here, and the timer catches up with any
// question when it is asked, so the choice changes nothing that a fit shows, and no test holds it.

// The fix-up reroutes, so the timing netlist reads every corner of the device again, in the device's order.
TEST(RouteFixup, ReloadsTheCornersOfTheDevice)
{
    for (const bool runs_fixup : {true, false}) {
        const CFG_OVERRIDE irspar("fdrgn_finalize_irspar", runs_fixup ? "off" : "on");
        TEST_FIT fit(SHIFT_REGISTER);
        fit.tcl("set_clock_latency 0.3 r2");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        TDB_CORNER_MANAGER& corners = TDB_MANAGER::get()->get_corner_manager();
        const TDB_TIMING_MODELS device = TDB_TIMING_MODEL::get_list_of_timing_models();
        corners.clear();
        corners.load({{TDB_TIMING_MODEL(TDB_CORNER::FAST_COLD)}});

        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_EQ(corners.get_loaded_timing_models().front(), runs_fixup ? device.front() : device.back());
        EXPECT_THAT(corners.get_loaded_timing_models(), testing::UnorderedElementsAreArray(device));
        EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
    }
}

TEST(RouteFixup, FabricRegistersEndUpOnTheirNewRoutes)
{
    const CFG_OVERRIDE no_irspar("fdrgn_finalize_irspar", "off");
    TEST_FIT fit(SHIFT_REGISTER, {.width = 24, .height = 10});
    fit.tcl("set_assignment -to r0 LOCATION X1_Y2; set_assignment -to r3 LOCATION X19_Y7; set_clock_latency 0.3 r3");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    ASSERT_TRUE(route_through_fabric_registers({"r1", "r2"}));

    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RouteFixup, OpensOnlyTheStretchesThatNoFilteredSinkUses)
{
    TEST_FIT fit(R"(.model top
.inputs clk d
.outputs near far
.latch d r re clk 0
.latch r near re clk 0
.latch r far re clk 0
.end
)",
                 {.width = 24, .height = 10});
    fit.tcl("foreach {cell tile} {r X1_Y2 near X19_Y2 far X19_Y7} {set_assignment -to $cell LOCATION $tile}");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const CDB_ATOM_ITERM* near = find_iterm(fit.top(), "near", INPUT_PORT::D);
    const CDB_ATOM_ITERM* far = find_iterm(fit.top(), "far", INPUT_PORT::D);
    const std::vector<GID> near_route = route_to(near);
    const std::vector<GID> far_route = route_to(far);
    CDB_RE_ROUTING_MODIFIER modifier(fit.chip().get_routing(), "test");
    const RECORD_ID root = modifier.get_routing().find(find_oterm(fit.top(), "r"));

    merge_routing_tree_at_routing_registers(modifier, root, {near, far});
    EXPECT_EQ(route_to(far), far_route);

    merge_routing_tree_at_routing_registers(modifier, root, {near});
    EXPECT_EQ(route_to(near), near_route);
    EXPECT_THAT(route_to(far), testing::Contains(GID::NONE).Times(1));

    merge_routing_tree_at_routing_registers(modifier, root, {});
    const DYGR_ROUTE_INFO& graph = fit.chip().get_device().get_route_info();
    for (const auto& [sink, before] : {std::pair(near, near_route), std::pair(far, far_route)}) {
        const std::vector<GID> after = route_to(sink);
        EXPECT_EQ(after.back(), before.back());
        EXPECT_THAT(after, testing::Contains(GID::NONE).Times(1));
        for (const GID gid : after)
            EXPECT_TRUE(gid == GID::NONE || graph.get_element(gid).get_length() == 0) << graph.get_name(gid);
    }
}

TEST(RouteFixup, AFabricRegisterClockedByItsOwnNetIsTakenOffOnce)
{
    TEST_FIT fit(R"(.model top
.inputs clk d
.outputs q
.names clk d n
11 1
.latch n r re n 0
.latch r q re clk 0
.end
)",
                 {.width = 24, .height = 10});
    fit.tcl("set_assignment -to n LOCATION X1_Y2; set_assignment -to q LOCATION X19_Y7");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    ASSERT_TRUE(route_through_fabric_registers({"r"}));
    const CDB_RE_ROUTING& routing = fit.chip().get_routing();
    const RECORD_ID root = routing.find(find_oterm(fit.top(), "n"));
    const CDB_ATOM_ITERM* clock = find_iterm(fit.top(), "r", INPUT_PORT::CLK);
    ASSERT_EQ(routing.get_root(routing.find(clock)), root);
    ASSERT_TRUE(fit.chip().get_device().is_hipi_gid(fit.atom("r")->get_location_index()));

    // With the clock left unfiltered, its branch is one of the stretches to open, and goes with the register.
    CDB_RE_ROUTING_MODIFIER modifier(fit.chip().get_routing(), "test");
    merge_routing_tree_at_routing_registers(modifier, root, {});
    EXPECT_FALSE(fit.atom("r")->is_placed());
    EXPECT_EQ(routing.find(clock), RECORD_ID::NONE);
    EXPECT_THAT(route_to(find_iterm(fit.top(), "q", INPUT_PORT::D)), testing::Contains(GID::NONE).Times(1));
    EXPECT_THAT(fit.faults(), IsEmpty());
}

TEST(ClockGateSweep, RemovesCascadedGatesWithTheirPrivateLogic)
{
    // `outer` comes first, so it takes `inner` along before that gate's own turn.
    TEST_FIT fit(R"(.model top
.inputs clk a b
.outputs shared q
.subckt clock_gate INCLK=inner ENA=private OUTCLK=outer
.subckt clock_gate INCLK=clk ENA=shared OUTCLK=inner
.subckt clock_gate INCLK=clk ENA=$true OUTCLK=tied
.subckt clock_gate INCLK=clk ENA=a OUTCLK=used
.latch b q re used 0
.names a b private
11 1
.names a b shared
00 1
.end
)");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    for (const char* gate : {"outer", "inner", "tied", "used"})
        fit.atom(gate)->set_metadata(SECTOR_GATE_GROUP_KEY, gate);
    std::map<std::string, const CDB_ATOM_NODE*> atoms;
    for (const char* name : {"outer", "inner", "tied", "private", "shared", "used"})
        atoms[name] = fit.atom(name);

    final_cleanup_sweeping(fit.env());
    for (const auto& [name, atom] : atoms)
        EXPECT_EQ(atom->is_live(), name == "shared" || name == "used") << name;
    EXPECT_THAT(fit.faults(), IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

// Stands for ecoshell's tap flow, which this test does not link: it answers as the case says.
struct TAP_FLOW_ANSWER {
    const char* result;
    int code;
};
TAP_FLOW_ANSWER l_tap_flow_answer{"1", TCL_OK};

int answer_tap_flow(ATCL_ARGS& args)
{
    atcl_set_result(args.interp(), l_tap_flow_answer.result);
    return l_tap_flow_answer.code;
}

TEST(TapFlowDeathTest, OnlyANonZeroIntegerLetsFinalizeSucceed)
{
    const ATCL_PACKAGE tap_flow("eco_advanced", {{"eco", answer_tap_flow, "", {atcl_list("words", "").positional()}}});
    constexpr TAP_FLOW_ANSWER ANSWERS[] = {
        {"1", TCL_OK}, {"0", TCL_OK}, {"", TCL_OK}, {"x", TCL_OK}, {"broken", TCL_ERROR}};
    for (const TAP_FLOW_ANSWER answer : ANSWERS) {
        SCOPED_TRACE(answer.result);
        l_tap_flow_answer = answer;
        TEST_FIT fit(SHIFT_REGISTER);
        // What a script calls by these names is not what the stage means.
        fit.tcl("proc load_package args {error mine}; proc eco args {error mine}");
        const CFG_OVERRIDE tap_flow_on("fdrgn_postfit_scopelink", "on");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        cfg_set_off("tdc_use_auto_tainter");
        if (answer.code == TCL_ERROR) {
            EXPECT_DEATH(fdrgn_finalize(), "tcl_res == TCL_OK");
            continue;
        }
        bool finished = false;
        FITCC_ENV::set_status_listener([&](int percent, FITTER_STAGE) { finished = finished || percent == 100; });
        const bool is_success = std::string_view(answer.result) == "1";
        EXPECT_EQ(fit.run_to(FIT_STAGE::FINALIZE), is_success);
        FITCC_ENV::set_status_listener({});
        EXPECT_EQ(finished, is_success);
        EXPECT_EQ(fit.messages.count("FDRGN_FITTER_POST_OPERATION_END"), 1);
        EXPECT_TRUE(cfg_is_on("tdc_use_auto_tainter"));
    }
}

TEST(SkipToFinalize, RoutesOnlyWhatIsMissingAndAFailedTapStepFailsTheStage)
{
    const CFG_OVERRIDE legacy("rr_legacy_postfit_scopelink", "on");
    for (const auto& [incremental, taps_ok] : {std::pair(true, true), {true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(fmt::format("incremental {}, taps {}", incremental, taps_ok));
        const CFG_OVERRIDE router("rr_finalize_use_ir", incremental ? "on" : "off");
        TEST_FIT fit(random_blif({}));
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        ASSERT_TRUE(RAPID_RECOMPILE_OP::parse_recompile_argument("retimed"));
        fit.env()->get_netlist_reuse_utility()->set_tap_connector([ok = taps_ok](FITCC_TAP_CHANGES&) { return ok; });

        auto kept = all_routes();
        CDB_RE_ROUTING_MODIFIER modifier(fit.chip().get_routing(), "test");
        for (const char* port : {"o0~output", "o1~output"}) {
            const CDB_ATOM_ITERM* sink = find_iterm(fit.top(), port, INPUT_PORT::I);
            modifier.erase_leaf(modifier.get_routing().find(sink));
            kept.erase(sink);
        }

        const CFG_OVERRIDE no_hold_repair("fit_finalize_runs_parasitics_hold_fixing", "off");
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        EXPECT_EQ(fit.run_to(FIT_STAGE::FINALIZE), taps_ok);
        EXPECT_EQ(debug.contains("ECO will re-route 2 connections"), incremental);
        EXPECT_THAT(fit.faults(), IsEmpty());
        if (incremental) {
            EXPECT_THAT(all_routes(), testing::IsSupersetOf(kept));
        }
    }
}

TEST(PostRouteSynthesis, TheProjectOptionsChooseTheFullFlowUnlessThePartForbidsIt)
{
    const CFG_OVERRIDE verify("fdrgn_verify_incremental_dat", "on");
    const CFG_OVERRIDE passes("bsyn_post_route_iter_cnt", "3");
    const struct {
        const char* master;
        const char* post_route;
        bool is_pgd;
        const char* hipi_flow;
    } cases[] = {{"on", "on", false, "1"},
                 {"on", "", false, "1"},
                 {"on", "off", false, ""},
                 {"off", "on", false, ""},
                 {"on", "on", true, ""}};
    for (const auto& test : cases) {
        SCOPED_TRACE(fmt::format("{}, {}, {}", test.master, test.post_route, test.is_pgd));
        const CFG_OVERRIDE unset("bsyn_run_post_route_hipi_flow", "");
        TEST_FIT fit(random_blif({}), {.traits = {{{TRAIT_KIND::PART, enum_number(PART_TRAIT::PGD)}, test.is_pgd}}});
        fit.tcl(fmt::format("set_assignment PHYSICAL_SYNTHESIS {}; set_assignment POST_ROUTE_PHYSICAL_SYNTHESIS {{{}}}",
                            test.master, test.post_route));
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
        EXPECT_EQ(cfg_get_value("bsyn_run_post_route_hipi_flow"), test.hipi_flow);
        // Each full pass ends with the rerouting; the wire-LUT strategy alone never reroutes.
        const std::string text = debug.text();
        int reroutes = 0;
        for (size_t at = 0; (at = text.find("Post-fit synthesis pass incr_route", at)) != std::string::npos; ++at)
            ++reroutes;
        EXPECT_EQ(reroutes, std::string_view(test.hipi_flow).empty() ? 0 : 3);
        EXPECT_THAT(fit.faults(), IsEmpty());
        EXPECT_TRUE(fit.keeps_function());
    }
}

// Registers are put on their routes by hand, so that only the checks are under test.
class FinalChecksDeathTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fit.run_to(FIT_STAGE::PLACE));
        ASSERT_TRUE(fdrgn_route());
    }

    static std::vector<GID> sites_on_route_to(const CDB_ATOM_ITERM* sink)
    {
        std::vector<GID> sites = route_to(sink);
        std::erase_if(sites, [](GID gid) { return !TEST_FIT::chip().get_device().is_hipi_gid(gid); });
        return sites;
    }

    TEST_FIT m_fit{R"(.model top
.inputs clk a d
.outputs q y
.subckt dff D=d CLK=clk Q=data
.param PHYS_IMPL 401
.subckt lutram RADDR[0]=a WADDR[0]=a PORTADATAIN=data CLK=clk WE=d DATAOUT=q
.subckt periphery D[0]=a CLK=clk Q[0]=from_block
.subckt dff D=from_block CLK=clk Q=transfer
.param PHYS_IMPL 401
.names transfer y
0 1
.end
)"};
};

TEST_F(FinalChecksDeathTest, ALutramDataRegisterMustSitOnTheClosestSite)
{
    const FDRGN_EXPERT& expert = *FDRGN_EXPERT::get_expert();
    CDB_ATOM_NODE* data = m_fit.atom("data");
    data->set_location_index(sites_on_route_to(find_iterm(m_fit.top(), "q", INPUT_PORT::PORTADATAIN)).back());
    EXPECT_TRUE(expert.check_lutram_data_hipis());

    data->set_location_index(sites_on_route_to(find_iterm(m_fit.top(), "y", INPUT_PORT::DATAA)).back());
    EXPECT_DEATH(expert.check_lutram_data_hipis(), "is not placed in the closest leim hipi");

    data->set_location_index(GID::NONE);
    data->set_mode(ATOM_MODE::ALE_FF);
    EXPECT_DEATH(expert.check_lutram_data_hipis(), "is not hipi");

    data->get_input_term_by_type(INPUT_PORT::D)->disconnect_from_source();
    EXPECT_TRUE(expert.check_lutram_data_hipis());
}

TEST_F(FinalChecksDeathTest, ATransferRegisterMaySitOnASiblingOfTheClosestSite)
{
    const FDRGN_EXPERT& expert = *FDRGN_EXPERT::get_expert();
    CDB_ATOM_NODE* transfer = m_fit.atom("transfer");
    transfer->set_metadata("P2C_HIPI", "P2C");

    // A periphery pin of this device reaches one site directly, and a LAB's pin several.
    CDB_ATOM_ITERM* input = transfer->get_input_term_by_type(INPUT_PORT::D);
    CDB_ATOM_OTERM* source = input->get_source();
    const DEV_DEVICE& device = m_fit.chip().get_device();
    int sites = 0;
    for (CDB_ATOM_OTERM* output : {source, find_oterm(m_fit.top(), "q")}) {
        input->connect_to(output);
        for (const GID wire : device.get_route_info().fanout_gids(U2B2_PORT_MAP_DB::get_pin(output))) {
            if (!device.is_hipi_gid(wire))
                continue;
            transfer->set_location_index(wire);
            EXPECT_TRUE(expert.check_p2c2p_hipis());
            ++sites;
        }
    }
    EXPECT_GT(sites, 2);

    input->connect_to(source);
    transfer->set_location_index(sites_on_route_to(find_iterm(m_fit.top(), "y", INPUT_PORT::DATAA)).back());
    EXPECT_DEATH(expert.check_p2c2p_hipis(), "is not placed in the closest hipi|found");
}

} // namespace
