#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"
#include "fitter/fdrgn/retiming/fdrgn_tbff_borrow_windows.h"
#include "fitter/fdrgn/retiming/fdrgn_tbff_optimization.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm.h"
#include "platform/project/qhd_design.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"
#include "tests/fitter/fdrgn/retiming/retiming_fixture.h"

#include <regex>

using testing::ElementsAre;
using enum TDC_PULSE_WIDTH_ENUM;

namespace {

constexpr auto PMUX = TBFF_PULSE_SOURCE::PMUX;

TEST(BorrowWindows, FollowTheCornerAndTheGuardbands)
{
    const auto values_of = [](std::string_view name, int speed = 1, int temperature = 50) {
        return build_pulse_values({.name = name, .speed = speed, .temperature = temperature});
    };
    using WINDOW = TBFF_BORROW_WINDOW;
    EXPECT_THAT(values_of("1_slow_900mv_0c").windows,
                ElementsAre(WINDOW{108, 151}, WINDOW{139, 184}, WINDOW{155, 199}, WINDOW{126, 146}, WINDOW{160, 181},
                            WINDOW{175, 197}));
    EXPECT_EQ(values_of("2_slow_vid2_110c").at(PMUX, TDC_PULSE_WIDTH_0), (WINDOW{92, 130}));
    EXPECT_EQ(values_of("other", 47, 100).at(PMUX, TDC_PULSE_WIDTH_0), (WINDOW{64, 93}));
    EXPECT_EQ(values_of("other", 47, 0).at(PMUX, TDC_PULSE_WIDTH_0), (WINDOW{72, 99}));
    EXPECT_DEATH(values_of("other", 47, 50), "Unexpected corner");
}

/// Two fabric registers, `late` and `u|mate`, on input muxes of one LAB. `late` ends a long path, and much slack
/// follows.
class TIME_BORROWING : public testing::Test {
protected:
    void route(const DEV_PARAMETERS& device = {})
    {
        std::string blif = ".model top\n.inputs clk a\n.outputs y\n" + latch("a", "n0");
        for (int level = 1; level <= 8; ++level)
            blif += fmt::format(".names n{} n{}\n0 1\n", level - 1, level);
        blif += fabric_latch("n8", "late") + ".subckt child clk=clk i=n2 o=m\n.cname u\n.names late m z\n11 1\n" +
                latch("z", "y") + ".end\n.model child\n.inputs clk i\n.outputs o\n.names i d\n0 1\n" +
                fabric_latch("d", "mate") + ".conn mate o\n.end\n";
        m_fit.emplace(blif, device);
        m_fit->tcl("set_assignment -to u PARTITION default");
        ASSERT_TRUE(m_fit->run_to(FIT_STAGE::ROUTE));
        m_late = m_fit->atom("late");
        m_mate = m_fit->atom("u|mate");
    }

    /// Moves the mate into the tile of `late`, behind the same pulse mux or another one.
    void move_mate(bool shares_pulse_mux)
    {
        const DYGR_ROUTE_INFO& graph = m_fit->chip().get_device().get_route_info();
        const GID own_mux = graph.get_hipi_pulse_mux(m_late->get_location_index());
        VCM editor(VCM_STATE::ROUTED);
        for (const GID site : graph.gids_at(graph.get_element(own_mux).get_xy())) {
            const DYGR_ROUTE_ELEMENT& wire = graph.get_element(site);
            if (wire.is_hipi_site() && wire.get_length() > 0 && !m_fit->chip().get_routing().is_used(site) &&
                (graph.get_hipi_pulse_mux(site) == own_mux) == shares_pulse_mux && editor.set_location(m_mate, site) &&
                editor.implement().is_ok())
                return;
        }
        FAIL() << "no site for the mate";
    }

    /// Shortens the clock period until `late` lacks that much more than the narrowest pulse lends.
    void demand_borrow(PICOSECONDS beyond_narrowest)
    {
        const STA_SCOPE hot = STA_SCOPE::setup(TDB_CORNER::SLOW_HOT);
        const PICOSECONDS period = SDC_CONSTRAINTS::DEFAULT_PERIOD - worst_slack(hot) - sta_get_max_borrow(m_late)[0];
        m_fit->tcl(fmt::format("create_clock -period {} clk", (period - beyond_narrowest) / 1000.0));
    }

    void leave_hold_slack(const CDB_ATOM_NODE* reg, PICOSECONDS slack)
    {
        const PICOSECONDS present =
            *STA_SLACK_CALCULATOR().get_worst_slack(reg->get_input_term_by_type(INPUT_PORT::D), STA_SCOPE::hold());
        m_fit->tcl(fmt::format("set_min_delay -to {} {}", reg->get_string_hpath(), (present - slack) / 1000.0));
    }

    static void optimize() { fdrgn_optimize_tbff(TEST_FIT::env()); }
    static void revert() { fdrgn_revert_tbff(TEST_FIT::env()); }
    static bool borrows() { return !TDB_MANAGER::get()->get_borrow_db().empty(); }
    std::array<int64_t, 2> levels() const
    {
        return {m_late->get_parameter(ATOM_PARAMETER::PULSE_WIDTH), m_mate->get_parameter(ATOM_PARAMETER::PULSE_WIDTH)};
    }

    void TearDown() override { TBFF_SETTINGS::s_current = {}; }

    std::optional<TEST_FIT> m_fit;
    CDB_ATOM_NODE* m_late = nullptr;
    CDB_ATOM_NODE* m_mate = nullptr;
};

const DEV_PARAMETERS TWO_WIDTHS{.traits = {{{TRAIT_KIND::PART, enum_number(PART_TRAIT::THREE_PULSE_WIDTHS)}, false}}};

TEST_F(TIME_BORROWING, OpensATileJustAsFarAsSetupNeedsAndClearsItAgain)
{
    for (const auto& [beyond_narrowest, level] : {std::pair(-20, 0), std::pair(20, 1), std::pair(38, 2)}) {
        route();
        move_mate(false);
        demand_borrow(beyond_narrowest);
        const std::pair before(worst_slack(), worst_slack(STA_SCOPE::hold()));
        for (int round = 0; round < 2; ++round) {
            optimize();
            EXPECT_THAT(levels(), ElementsAre(level, level));
            EXPECT_GE(worst_slack(), 0);
            EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
            revert();
            EXPECT_THAT(levels(), ElementsAre(0, 0));
            EXPECT_FALSE(borrows());
            EXPECT_EQ(std::pair(worst_slack(), worst_slack(STA_SCOPE::hold())), before);
        }
        m_fit.reset();
    }
}

// Whatever the analysis held before, the optimization looks at the corners of its own, and then gives it back.
TEST_F(TIME_BORROWING, LoadsTheCornersThatItMissesAndLeavesTheAnalysisAsItWas)
{
    TBFF_SETTINGS::s_current.is_traced = true;
    const TDB_TIMING_MODELS device = TDB_TIMING_MODEL::get_list_of_timing_models();
    const TDB_TIMING_MODELS one{TDB_TIMING_MODEL(TDB_CORNER::SLOW_COLD)};
    for (const bool is_narrowed : {false, true}) {
        route();
        move_mate(false);
        demand_borrow(20);
        TDB_CORNER_MANAGER& corners = TDB_MANAGER::get()->get_corner_manager();
        if (is_narrowed) {
            // Timing that is up to date is not asked for again, which would load the default corners.
            TEST_FIT::env()->get_tdc_utility_or_create_if_necessary();
            corners.clear();
            sta_set_corners_for_analysis(one, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::SHORT_PATHS);
        }
        const TDB_TIMING_MODELS analysed = sta_get_corners();
        const STA_PATH_ANALYSIS_TYPES types = sta_get_long_or_short_path_types();
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        optimize();
        EXPECT_THAT(levels(), ElementsAre(1, 1));
        EXPECT_EQ(debug.contains("TBFF: Corner not found, will run DAT: MIN_fast_900mv_0c"), is_narrowed);
        EXPECT_FALSE(debug.contains("Corner not found, will run DAT: 1_slow_900mv_0c"));
        EXPECT_THAT(corners.get_loaded_timing_models(), testing::UnorderedElementsAreArray(device));
        EXPECT_EQ(sta_get_corners(), analysed);
        EXPECT_EQ(sta_get_long_or_short_path_types(), types);
        m_fit.reset();
    }
}

// Without the recheck after the widening, which would narrow a group that broke hold again, so that the limit alone
// keeps hold.
TEST_F(TIME_BORROWING, TheTightestHoldSlackOfAGroupLimitsIt)
{
    TBFF_SETTINGS::s_current.skip_hold_recheck = true;
    route();
    move_mate(true);
    demand_borrow(38);
    for (const auto& [slack, level] : {std::pair(5, 0), std::pair(25, 1), std::pair(100, 2)}) {
        m_fit->tcl("set_min_delay -to u|mate 0");
        leave_hold_slack(m_mate, slack);
        optimize();
        EXPECT_THAT(levels(), ElementsAre(level, level)) << slack;
        EXPECT_GE(worst_slack(STA_SCOPE::hold()), 0);
        revert();
    }
}

TEST_F(TIME_BORROWING, TheRecheckNarrowsWhatTheTableLetThrough)
{
    TBFF_SETTINGS::s_current.guardband_percentage_max = -90;
    TBFF_SETTINGS::s_current.is_traced = true;
    route();
    move_mate(true);
    demand_borrow(38);
    leave_hold_slack(m_mate, 10);
    const MSG_DEBUG_CAPTURE debug("FDRGN");
    optimize();
    EXPECT_THAT(debug.text(), testing::ContainsRegex("TBFF: find [1-4] new hold violations"));
    EXPECT_THAT(levels(), ElementsAre(0, 0));
    EXPECT_EQ(TDB_MANAGER::get()->get_borrow_db().at(m_late->get_id())[0], sta_get_max_borrow(m_late)[0]);
    // Each of the two narrowings clips what `late` borrows at both slow corners, with the limit of each.
    const std::regex clipping("TBFF: Clipping the borrow value to");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(debug.text().begin(), debug.text().end(), clipping), std::sregex_iterator()),
        4);
}

TEST_F(TIME_BORROWING, OpenPulseOnlyNeverTightens)
{
    TBFF_SETTINGS::s_current.open_pulse_only = true;
    route();
    optimize();
    EXPECT_THAT(levels(), ElementsAre(2, 2));
    EXPECT_FALSE(borrows());
}

TEST_F(TIME_BORROWING, WithTwoWidthsTheNarrowOneIsLevelOne)
{
    route(TWO_WIDTHS);
    optimize();
    EXPECT_THAT(levels(), ElementsAre(1, 1));
    revert();
    EXPECT_THAT(levels(), ElementsAre(0, 0));
}

TEST_F(TIME_BORROWING, FixUpOnlyFollowsAnUnmodifiableGroup)
{
    const CFG_OVERRIDE low_effort("sta_allow_bafmax_run", "off");
    route();
    move_mate(false);
    demand_borrow(20);
    m_mate->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 2);
    m_mate->get_parent_netlist()->set_modifiable(false);
    optimize();
    EXPECT_THAT(levels(), ElementsAre(2, 2));
    EXPECT_FALSE(borrows());
    revert();
    EXPECT_THAT(levels(), ElementsAre(2, 2));
}

TEST_F(TIME_BORROWING, UnmodifiableGroupsOfATileMustAgreeOnlyInRealWidth)
{
    route(TWO_WIDTHS);
    move_mate(false);
    for (const CDB_ATOM_NODE* reg : {m_late, m_mate})
        reg->get_parent_netlist()->set_modifiable(false);
    m_mate->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 1);
    optimize();
    EXPECT_THAT(levels(), ElementsAre(0, 1));
    m_mate->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 2);
    EXPECT_DEATH(optimize(), "unmodifiable_pw");
}

TEST_F(TIME_BORROWING, AnotherFamilyOrTheOffSwitchChangesNothing)
{
    for (const FAMILY family : {FAMILY::QZ, FAMILY::KR}) {
        TBFF_SETTINGS::s_current.is_disabled = family == FAMILY::KR;
        route({.family = family});
        demand_borrow(20);
        const std::string before = m_fit->checksum();
        const MSG_DEBUG_CAPTURE debug("FDRGN");
        optimize();
        EXPECT_EQ(debug.contains("analysis-only mode"), family == FAMILY::QZ);
        EXPECT_EQ(m_fit->checksum(), before);
        EXPECT_FALSE(borrows());
        m_fit.reset();
    }
}

TEST_F(TIME_BORROWING, AStrayWidthCountsAsTheWidestAndEndsEqualToItsGroup)
{
    route();
    move_mate(true);
    demand_borrow(38);
    for (const bool reverts_first : {true, false}) {
        m_late->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 0);
        m_mate->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, 4);
        if (reverts_first)
            revert();
        optimize();
        EXPECT_THAT(levels(), ElementsAre(2, 2));
    }
}

TEST_F(TIME_BORROWING, PassesOverARegisterThatHasNoSiteYet)
{
    route();
    demand_borrow(20);
    m_mate->set_location_index(GID::NONE);
    optimize();
    EXPECT_THAT(levels(), ElementsAre(1, 0));
}

// The user can leave a register without a clock: it has no pulse to widen.
TEST_F(TIME_BORROWING, PassesOverARegisterWithoutAClock)
{
    route();
    demand_borrow(20);
    m_mate->get_input_term_by_type(INPUT_PORT::CLK)->disconnect_from_source();
    optimize();
    EXPECT_THAT(levels(), ElementsAre(1, 0));
}

} // namespace
