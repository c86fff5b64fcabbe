#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/debug_channel.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/process_info.h"
#include "platform/project/checker/check_design.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_skew_scheduler.h"
#include "tests/support/test_fit.h"
#include "tests/support/test_netlist.h"

#include <gmock/gmock.h>

namespace {

const std::string CIRCUIT = random_blif({});

TEST(RouteStage, AFailedRouteStillEndsTheStage)
{
    const CFG_OVERRIDE regression("tst_regtest_mode", "on");
    TEST_FIT fit(random_blif({.inputs = 20, .luts = 300, .registers = 40}), {.width = 10, .height = 8, .tracks = 2});
    ASSERT_TRUE(fit.run_to(FIT_STAGE::PLACE));
    tst_set_value("General Section", "KFIT_VPR_STATUS", "ON");

    EXPECT_FALSE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_TRUE(fit.messages.contains("Cannot route"));
    EXPECT_EQ(fit.messages.count("FDRGN_FITTER_ROUTING_END"), 1);
    EXPECT_EQ(tst_get_value("General Section", "KFIT_VPR_STATUS"), "FAILED");
}

TEST(RouteStage, AFixUpIterationKeepsTheDesignAndTurnsTheTainterOn)
{
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const CFG_OVERRIDE tainter("tdc_use_auto_tainter", "off");
    bool changed = true;
    bool converged = true;
    EXPECT_TRUE(fdrgn_bsyn_post_route_fixup_iter(false, false, changed, converged));
    EXPECT_TRUE(cfg_is_on("tdc_use_auto_tainter"));
    EXPECT_EQ(fit.messages.count("FDRGN_FITTER_ROUTING_END"), 2);
    EXPECT_THAT(fit.faults(), testing::IsEmpty());
    EXPECT_TRUE(fit.keeps_function());
}

TEST(RetimeStage, SaysWhyItDoesNotRetime)
{
    const struct {
        FAMILY family;
        const char* setting;
        const char* value;
        SNAPSHOT snapshot;
        bool result;
        const char* message;
    } cases[] = {
        {FAMILY::VH_50, "rtm_enable_retimer", "on", SNAPSHOT::RETIMED, false,
         "FDRGN_FDRGN_TESSEL_RETIMER_UNSUPPORTED_DEVICE"},
        {FAMILY::VH_50, "rtm_enable_retimer", "on", SNAPSHOT::FASTFORWARD, false,
         "FDRGN_FDRGN_TESSEL_FASTFORWARD_UNSUPPORTED_DEVICE"},
        {FAMILY::KR, "rtm_enable_retimer", "off", SNAPSHOT::RETIMED, true, "FDRGN_FDRGN_TESSEL_RETIMER_NOT_ENABLED"},
        {FAMILY::KR, "tdc_timing_driven", "off", SNAPSHOT::FASTFORWARD, true, "FDRGN_FDRGN_FASTFORWARD_NOT_ENABLED"},
        {FAMILY::KR, "rtm_enable_fast_forward_emulate", "on", SNAPSHOT::RETIMED, true,
         "FDRGN_FDRGN_TESSEL_RETIMER_FAST_FORWARD_EMULATE_NO_RETIME"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        const CFG_OVERRIDE setting(test.setting, test.value);
        TEST_FIT fit(CIRCUIT, {.family = test.family});
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        const std::string before = fit.checksum();
        QHD_DESIGN::current().set_current_snapshot(test.snapshot);
        EXPECT_EQ(test.snapshot == SNAPSHOT::RETIMED ? fdrgn_retime() : fdrgn_fastforward(), test.result);
        EXPECT_EQ(fit.messages.count(test.message), 1);
        EXPECT_EQ(fit.checksum(), before);
    }
}

TEST(RetimeStage, StoresTheRetimersViewAsTheFastForwardSnapshot)
{
    const CFG_OVERRIDE write_view("fdrgn_write_rtm_view_to_disk", "on");
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    EXPECT_FALSE(FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk());
    host_commit_fit();

    {
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        EXPECT_TRUE(debug.contains("Update TDB_MODEL path: fastforward/timing_netlist\n"));
    }
    EXPECT_TRUE(QHD_DATABASE_UTILS::read_model(SNAPSHOT::FASTFORWARD, "timing_netlist"));
    EXPECT_EQ(QHD_DESIGN::current().get_current_snapshot(), SNAPSHOT::RETIMED);

    // The commits that end the fit, whichever stage it stops at, keep the view that its retime stage stored.
    host_commit_fit();
    EXPECT_TRUE(QHD_DATABASE_UTILS::is_current(SNAPSHOT::FASTFORWARD));
    ASSERT_TRUE(fit.run_to(FIT_STAGE::FINALIZE));
    host_commit_fit();
    EXPECT_TRUE(QHD_DATABASE_UTILS::is_current(SNAPSHOT::FASTFORWARD));
    EXPECT_TRUE(std::filesystem::exists(QHD_DATABASE_UTILS::get_snapshot_path(SNAPSHOT::FASTFORWARD)));

    host_end_fit();
    QHD_DATABASE_UTILS::load_design(SNAPSHOT::FASTFORWARD);
    EXPECT_THAT(check_design(QHD_DESIGN::current().get_chip(), SNAPSHOT::RETIMED), testing::IsEmpty());
    EXPECT_TRUE(FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk());

    // A new retime stage without the setting stores no view, so the one of the fit before goes.
    const CFG_OVERRIDE no_view("fdrgn_write_rtm_view_to_disk", "off");
    host_begin_fit(SNAPSHOT::ROUTED, FIT_STAGE::RETIME);
    ASSERT_TRUE(host_run_stage(FIT_STAGE::RETIME));
    host_commit_fit();
    EXPECT_FALSE(QHD_DATABASE_UTILS::is_current(SNAPSHOT::FASTFORWARD));
}

// A retime told to rebuild its timing netlist takes the stored one off the disk, and writes none back while the one in
// memory was built for the retimer. Reading a stored netlist and building one anew give the same timing here, so only
// what is left on the disk tells the two ways apart. Before the retimer runs, the stage brings the timing up to date;
// the timer catches up whenever it is asked anyway, so nothing can show that step.
TEST(RetimeStage, ARebuildThatIsAskedForTakesTheStoredTimingNetlistAway)
{
    for (const bool always_rebuild : {false, true}) {
        SCOPED_TRACE(always_rebuild);
        const CFG_OVERRIDE rebuild("fit_retime_always_rebuild_netlist", always_rebuild ? "on" : "off");
        TEST_FIT fit(CIRCUIT);
        ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
        {
            const FITCC_TDC_RETIMER_MODE retimer_mode;
            fit.env()->get_tdc_utility_or_create_if_necessary();
        }
        ASSERT_TRUE(FITCC_TDC_UTILITY::is_tdb_netlist_in_retimer_mode());
        ASSERT_TRUE(FITCC_TDC_UTILITY::write_tdb_netlist_to_disk());

        ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        EXPECT_EQ(FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk(), !always_rebuild);
    }
}

// The retimer times the corners it names, not every corner of the device, so a timing netlist made anew for it loads
// only those: the setup corners, without the hold-only ones. The stage's closing rebuild would load every corner again.
TEST(RetimeStage, TimesOnlyTheRetimersCorners)
{
    const CFG_OVERRIDE no_rebuild("fit_retime_ending_tdb_rebuild", "off");
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    TDB_CORNER_MANAGER& corners = TDB_MANAGER::get()->get_corner_manager();
    corners.clear();
    const TDB_TIMING_MODELS retimers = tdb_timing_models_of(sta_get_default_timing_models(false));
    ASSERT_LT(retimers.size(), TDB_TIMING_MODEL::get_list_of_timing_models().size());

    ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
    EXPECT_THAT(corners.get_loaded_timing_models(), testing::UnorderedElementsAreArray(retimers));
}

TEST(RetimeStage, TheRacadRunReportsAndLeavesDesignAndTimingAlone)
{
    const CFG_OVERRIDE racad("fdrgn_debug_run_racad_instead_of_retime", "on");
    const CFG_OVERRIDE once_more("fdrgn_debug_run_additional_racad_calls", "1");
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    const auto state = [&] { return fit.checksum() + fit.tcl("list [worst_slack setup] [worst_slack hold]"); };
    const std::string before = state();

    const MSG_DEBUG_CAPTURE debug("FDRGN");
    ASSERT_TRUE(fit.run_to(FIT_STAGE::RETIME));
    EXPECT_TRUE(fit.messages.contains("DEBUG-RACAD-1"));
    EXPECT_THAT(debug.text(), testing::ContainsRegex("before do_debug_racad cookie: [0-9]+\n(.*\n)*"
                                                     "DEBUG-RACAD elapsed time = .*\n(.*\n)*"
                                                     "DEBUG-RACAD-1 elapsed time = .*\n(.*\n)*"
                                                     "after do_debug_racad cookie: [0-9]+"));
    EXPECT_EQ(state(), before);
}

// In router mode RACAD may only delay clock edges, so it ends at another Fmax; what it starts from is the same.
TEST(RetimeStage, TheRacadRunTakesItsRouterModeFromTheSetting)
{
    const CFG_OVERRIDE racad("fdrgn_debug_run_racad_instead_of_retime", "on");
    const auto fmax_tables = [](const char* router_mode) {
        const CFG_OVERRIDE mode("fdrgn_debug_run_racad_router_mode", router_mode);
        TEST_FIT fit(CIRCUIT);
        EXPECT_TRUE(fit.run_to(FIT_STAGE::RETIME));
        std::vector<std::string> tables;
        for (const MSG_POST& message : fit.messages.messages())
            if (message.text().find("DEBUG-RACAD\n") != std::string::npos)
                tables.push_back(message.text());
        return tables;
    };
    const std::vector<std::string> usual = fmax_tables("off");
    const std::vector<std::string> routed = fmax_tables("on");
    ASSERT_EQ(usual.size(), 2);
    ASSERT_EQ(routed.size(), 2);
    EXPECT_EQ(routed[0], usual[0]);
    EXPECT_NE(routed[1], usual[1]);
}

TEST(RetimeStage, RacadInRouterModeOnlyDelaysClockEdgesAndCanStartAfresh)
{
    TEST_FIT fit(CIRCUIT);
    ASSERT_TRUE(fit.run_to(FIT_STAGE::ROUTE));
    TDC_SKEW_SCHEDULER racad;
    racad.collect_registers();
    const auto run = [&racad](const TDC_SKEW_SCHEDULER::SETTINGS& settings) {
        racad.set_settings(settings);
        racad.annotate_skews();
        std::vector<PICOSECONDS> skews;
        TDB_NETLIST& timing = *TDB_MANAGER::get()->get_tdb_netlist();
        for (const CDB_ATOM_NODE* atom : TEST_FIT::top().nodes())
            if (const TDB_NODE* keeper = atom->is_ff() ? timing.get_keeper(atom) : nullptr;
                keeper && keeper->get_clock_edge())
                skews.push_back(keeper->get_clock_edge()->get_delay(TDB_CORNER::SLOW_HOT));
        return skews;
    };

    const std::vector<PICOSECONDS> usual = run({});
    ASSERT_LT(std::ranges::min(usual), 0);
    EXPECT_LE(std::ranges::max(usual), 200);
    const std::vector<PICOSECONDS> routed = run({.start_from_present = false, .router_mode = true});
    EXPECT_EQ(std::ranges::min(routed), 0);
    EXPECT_GT(std::ranges::max(routed), 0);
    EXPECT_EQ(run({.start_from_present = false, .router_mode = true}), routed);
    EXPECT_NE(run({.router_mode = true}), routed);
    racad.release();
}

TEST(FanoutLimits, AnInputMuxWithoutAFabricParentHasALimitOfItsOwn)
{
    TEST_FIT fit(CIRCUIT);
    fit.begin();
    const DYGR_ROUTE_INFO& graph = fit.chip().get_device().get_route_info();
    std::map<DEVICE_ELEMENT, GID> by_kind;
    for (const GID gid : graph.gids_at({1, 2}))
        by_kind.emplace(graph.get_dev_element_from_gid(gid), gid);

    EXPECT_EQ(fdrgn_get_fanout_limit_override(graph, by_kind.at(DEVICE_ELEMENT::LAB_RE), true), 5);
    EXPECT_FALSE(fdrgn_get_fanout_limit_override(graph, by_kind.at(DEVICE_ELEMENT::LAB_RE), false));
    EXPECT_FALSE(fdrgn_get_fanout_limit_override(graph, by_kind.at(DEVICE_ELEMENT::LAB_LINE), true));
}

// A tree of one wire, with as many of its fanouts in the general fabric as are asked for.
class FanoutLimitsDeathTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_fit.begin();
        const DEV_DEVICE& device = m_fit.chip().get_device();
        m_limit = *device.get_int_data(DEVICE_ELEMENT::H4, ELEMENT_INT_DATA::FANOUT_LIMIT);
        const DYGR_ROUTE_INFO& graph = device.get_route_info();
        GID wire = GID::NONE;
        for (size_t index = 0; std::ssize(m_fanouts) <= m_limit; ++index) {
            ASSERT_LT(index, graph.size());
            wire = routing_gid(index);
            m_fanouts.clear();
            for (const GID fanout : graph.fanout_gids(wire))
                if (graph.get_dev_element_from_gid(wire) == DEVICE_ELEMENT::H4 &&
                    graph.get_top_level_graph_from_edge(wire, fanout) == GRAPH_TYPE::GENERAL_FABRIC)
                    m_fanouts.push_back(fanout);
        }
        m_wire = modifier().append_child(modifier().insert_source(find_oterm(m_fit.top(), "n0")), wire);
    }

    CDB_RE_ROUTING_MODIFIER modifier() { return {m_fit.chip().get_routing(), "test"}; }

    TEST_FIT m_fit{CIRCUIT};
    int m_limit = 0;
    RECORD_ID m_wire = RECORD_ID::NONE;
    std::vector<GID> m_fanouts;
};

TEST_F(FanoutLimitsDeathTest, CountsOnlyFabricChildren)
{
    for (int child = 0; child < m_limit; ++child)
        modifier().append_child(m_wire, m_fanouts[child]);
    modifier().insert_sink(m_wire, find_iterm(m_fit.top(), "r0", INPUT_PORT::D));
    modifier().insert_virtual_sink(m_wire);
    EXPECT_TRUE(fdrgn_check_fanout_limits(m_fit.env(), true));

    modifier().append_child(m_wire, m_fanouts[m_limit]);
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    EXPECT_FALSE(fdrgn_check_fanout_limits(m_fit.env(), false));
    EXPECT_TRUE(debug.contains(fmt::format("has {}/{} fanout used (element_enum=H4)", m_limit + 1, m_limit)));
    EXPECT_DEATH(fdrgn_check_fanout_limits(m_fit.env()), "Fanout limits violated");
}

} // namespace
