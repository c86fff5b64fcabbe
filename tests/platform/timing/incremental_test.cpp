#include "platform/core/random.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_analysis.h"
#include "platform/timing/sta_paths.h"
#include "tests/platform/timing/timer_fixture.h"

#include <fmt/format.h>

#include <thread>

namespace {

using IN = INPUT_PORT;
using COOKIES = std::pair<uint64_t, uint64_t>;

COOKIES cookies_of(TDB_NETLIST& netlist)
{
    return {sta_debug_compute_incoming_tdb_netlist_cookie(netlist), sta_debug_compute_outgoing_slack_cookie(netlist)};
}

/// The keepers with inputs among all nodes, which the endpoints must be, in the same order.
std::vector<TDB_NODE*> endpoints_among_all_nodes(TDB_NETLIST& netlist)
{
    std::vector<TDB_NODE*> ends = netlist.nodes();
    std::erase_if(ends, [](const TDB_NODE* node) { return !node->is_keeper() || node->fanin().empty(); });
    return ends;
}

/// What the kept periods must equal: every endpoint of the netlist walked, each path within one clock counted.
std::map<int, PICOSECONDS> min_periods_by_walking(TDB_NETLIST& netlist)
{
    STA_ANALYSIS& analysis = netlist.get_analysis();
    std::map<int, PICOSECONDS> periods;
    for (const TDB_NODE* keeper : netlist.endpoints()) {
        analysis.visit_slacks(*keeper, STA_SCOPE::only(STA_CHECK::SETUP), [&](const STA_PATH_SLACK& path) {
            if (path.head.clock != path.tail.clock)
                return;
            const int64_t allowed = path.relation.edge_to_edge;
            const int64_t period = analysis.get_rules().get_clocks()[path.head.clock - 1U].period;
            const int64_t needed =
                std::max<int64_t>(((allowed - path.slack.slack) * period + allowed - 1) / allowed, 1);
            periods[path.head.clock] = std::max(periods[path.head.clock], static_cast<PICOSECONDS>(needed));
        });
    }
    return periods;
}

/// Edits the databases directly, with no regard for what is legal.
class RANDOM_EDITOR {
public:
    RANDOM_EDITOR(TEST_CHIP& design, uint64_t seed, bool makes_loops)
        : m_design(design), m_random(seed), m_makes_loops(makes_loops), m_modifier(design.routing(), "test")
    {
    }

    void edit()
    {
        static constexpr std::array EDITS{
            &RANDOM_EDITOR::reconnect,    &RANDOM_EDITOR::insert_cell,    &RANDOM_EDITOR::remove_cell,
            &RANDOM_EDITOR::move,         &RANDOM_EDITOR::move,           &RANDOM_EDITOR::change_register,
            &RANDOM_EDITOR::change_clock, &RANDOM_EDITOR::change_routing, &RANDOM_EDITOR::site_register};
        (this->*m_random.pick(EDITS))();
    }

    CDB_ATOM_ITERM* any_data_input()
    {
        for (;;) {
            const auto inputs = any_cell()->iterms();
            if (CDB_ATOM_ITERM* input = m_random.pick(inputs); !input->is_used_as(IN::CLK))
                return input;
        }
    }

private:
    CDB_ATOM_NODE* any_atom(const auto& is_wanted)
    {
        std::vector<CDB_ATOM_NODE*> atoms = m_design.top().nodes();
        std::erase_if(atoms, [&](const CDB_ATOM_NODE* atom) { return !is_wanted(*atom); });
        return atoms.empty() ? nullptr : m_random.pick(atoms);
    }
    CDB_ATOM_NODE* any_cell()
    {
        return any_atom(
            [](const CDB_ATOM_NODE& atom) { return (atom.is_ff() || atom.is_lcell()) && atom.has_fanin(); });
    }
    CDB_ATOM_NODE* any_register() { return any_atom(std::mem_fn(&CDB_ATOM_NODE::is_ff)); }

    void reconnect()
    {
        CDB_ATOM_ITERM* input = any_data_input();
        const bool may_take_logic = m_makes_loops || input->get_my_node()->is_ff();
        input->connect_to((may_take_logic ? any_cell() : any_register())->get_single_oterm());
    }

    void insert_cell()
    {
        CDB_ATOM_ITERM* input = any_data_input();
        const bool is_register = m_random.chance(0.6);
        CDB_ATOM_NODE* cell = m_design.top().create_node(is_register ? ATOM_TYPE::FF : ATOM_TYPE::LCELL_COMB,
                                                         m_design.name(fmt::format("r_new{}", ++m_created)));
        cell->create_input_term(is_register ? IN::D : IN::DATAC)->copy_connection_from(*input);
        input->connect_to(cell->create_output_term(is_register ? OUTPUT_PORT::Q : OUTPUT_PORT::COMBOUT));
        if (is_register) {
            cell->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
            cell->create_input_term(IN::CLK)->connect_to(m_design.oterm("clk~input"));
        }
    }

    void remove_cell() { m_design.top().remove_node(any_cell()); }

    void move()
    {
        CDB_ATOM_NODE* cell = any_cell();
        const BBOX grid = m_design.chip().get_device().get_bounds();
        const XY tile{m_random.between(0, grid.x_max), m_random.between(0, grid.y_max)};
        const bool unplaces = cell->get_mode() == ATOM_MODE::DEV_PHYS_IMPL_HIPI || m_random.chance(0.2);
        cell->set_location_index(unplaces ? GID::NONE : place_find_nearest_site(cell, tile));
    }

    void change_register()
    {
        CDB_ATOM_NODE* atom = any_register();
        if (m_makes_loops && m_random.chance(0.3)) {
            atom->set_parameter(ATOM_PARAMETER::BYPASS, m_random.between(0, 1));
        } else if (m_random.chance(0.3)) {
            atom->set_location_index(GID::NONE);
            atom->set_mode(atom->is_route_register() ? ATOM_MODE::ALE_FF : ATOM_MODE::DEV_PHYS_IMPL_HIPI);
        } else {
            atom->set_parameter(ATOM_PARAMETER::PULSE_WIDTH, m_random.between(0, 2));
            TDB_MANAGER::get()->set_borrow_db({{atom->get_id(), {120, 120, 0, 0}}});
        }
    }

    void change_clock()
    {
        static constexpr std::array SOURCES{"clk~input", "clkb~input", "i0~input"};
        CDB_ATOM_ITERM* clock = any_register()->create_input_term(IN::CLK);
        clock->connect_to(m_random.chance(0.3) ? any_cell()->get_single_oterm()
                                               : m_design.oterm(m_random.pick(SOURCES)));
        clock->set_invert(m_random.chance(0.3));
    }

    void change_routing()
    {
        const CDB_RE_ROUTING& routing = m_design.routing();
        const auto inputs = any_cell()->iterms();
        const RECORD_ID leaf = routing.find(m_random.pick(inputs));
        if (leaf == RECORD_ID::NONE)
            return;
        const std::vector<RECORD_ID> path = routing.path_to(leaf);
        const RECORD_ID wire = path[m_random.between(1, static_cast<int>(path.size()) - 2)];
        if (m_random.chance(0.3)) {
            m_modifier.erase_leaf(leaf);
            return;
        }
        for (const GID load : routing.get_dygr_route_info().fanout_gids(routing.get_gid(wire))) {
            if (!routing.is_used(load)) {
                m_modifier.append_child(wire, load);
                return;
            }
        }
    }

    /// Anywhere on the way to one of its sinks, so that it often breaks the routes of others.
    void site_register()
    {
        CDB_ATOM_NODE* atom = any_atom(std::mem_fn(&CDB_ATOM_NODE::is_route_register));
        const auto sinks = atom ? route_sinks_of(atom->get_single_oterm()) : std::vector<CDB_ATOM_ITERM*>();
        const RECORD_ID leaf = sinks.empty() ? RECORD_ID::NONE : m_design.routing().find(sinks.front());
        if (leaf == RECORD_ID::NONE)
            return;
        const std::vector<RECORD_ID> path = m_design.routing().path_to(leaf);
        atom->set_location_index(m_design.routing().get_gid(m_random.pick(path)));
    }

    TEST_CHIP& m_design;
    GEN_RANDOM m_random;
    bool m_makes_loops;
    CDB_RE_ROUTING_MODIFIER m_modifier;
    int m_created = 0;
};

class INCREMENTAL_TIMING : public TIMER_FIXTURE {
protected:
    static SDC_CONSTRAINTS rich_constraints()
    {
        return {
            .clocks = {{"clk", 2000, port("clk")}, {"clkb", 3000, port("clkb")}},
            .latencies = {{cell("r2*"), 80}},
            .input_delays = {{port("i*"), "clk", 100, 300}},
            .output_delays = {{port("o*"), "clkb", {}, 200}},
            .exceptions = {{.from = cell("r1*"), .through = cell("n2*")}, {.to = cell("r_new*"), .min_delay = 400}}};
    }

    static void expect_equal_to_full(const std::string& when)
    {
        const auto full = TDB_MANAGER::get()->analyze_from_scratch();
        ASSERT_EQ(cookies_of(timer()), cookies_of(*full)) << when;
        ASSERT_EQ(timer().endpoints(), endpoints_among_all_nodes(timer())) << when;
        ASSERT_EQ(sta_find_min_periods(timer()), min_periods_by_walking(*full)) << when;
    }

    /// Looking at single slacks in between leaves the analysis half done, as a placement search does.
    static void edit_and_restore(TEST_CHIP& design, uint64_t seed, bool makes_loops)
    {
        const CDB_JOURNAL::SESSION session;
        const COOKIES fitted = cookies_of(timer());
        std::vector<CHECKPOINT_ID> checkpoints;
        RANDOM_EDITOR editor(design, seed, makes_loops);
        GEN_RANDOM random(seed);
        for (int step = 0; step < 60 && !HasFatalFailure(); ++step) {
            checkpoints.push_back(CDB_JOURNAL::get().get_checkpoint());
            editor.edit();
            if (random.chance(0.1))
                CDB_JOURNAL::get().restore(random.pick(checkpoints));
            const CDB_ATOM_ITERM* input = editor.any_data_input();
            if (random.chance(0.5)) {
                const auto full = TDB_MANAGER::get()->analyze_from_scratch();
                ASSERT_EQ(STA_SLACK_CALCULATOR().get_worst_slack(input, {}),
                          STA_SLACK_CALCULATOR(*full).get_worst_slack(input, {}))
                    << "seed " << seed << ", step " << step;
            }
            if (random.chance(0.25))
                expect_equal_to_full(fmt::format("seed {}, step {}", seed, step));
        }
        CDB_JOURNAL::get().restore(checkpoints.front());
        TDB_MANAGER::get()->set_borrow_db({});
        ASSERT_EQ(cookies_of(timer()), fitted) << "seed " << seed;
    }
};

TEST_F(INCREMENTAL_TIMING, equals_a_full_analysis_after_any_edits_and_restores)
{
    TEST_CHIP design(two_clock_blif({.luts = 70, .registers = 30}));
    for (const char* name : {"r4", "r5", "r7", "r8"})
        design.atom(name)->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    design.fit();
    const TDB_TIMING_MODELS all = TDB_TIMING_MODEL::get_list_of_timing_models();
    for (uint64_t seed = 1; seed <= 40 && !HasFatalFailure(); ++seed) {
        constrain(seed % 2 == 0 ? rich_constraints() : SDC_CONSTRAINTS{});
        // Now and then a single corner, for long or short paths alone.
        sta_set_corners_for_analysis(seed % 3 == 0 ? all : TDB_TIMING_MODELS{all[seed % all.size()]},
                                     static_cast<STA_DO_LONG_OR_SHORT_PATH_ANALYSIS>(seed % 3 + 1));
        edit_and_restore(design, seed, seed % 4 >= 2);
    }
}

TEST_F(INCREMENTAL_TIMING, follows_a_whole_fit_and_a_replaced_design)
{
    for (const uint64_t seed : {1, 2}) {
        TEST_CHIP design(two_clock_blif({.seed = seed}));
        const COOKIES unplaced = cookies_of(timer());
        design.place();
        expect_equal_to_full("placed");
        const COOKIES placed = cookies_of(timer());
        design.route();
        expect_equal_to_full("routed");
        EXPECT_NE(placed.second, unplaced.second);
        EXPECT_NE(placed.second, cookies_of(timer()).second);
    }
    EXPECT_TRUE(timer().nodes().empty());
}

TEST_F(INCREMENTAL_TIMING, follows_edits_on_a_partition_boundary)
{
    TEST_CHIP design(".inputs clk i\n.outputs y\n.latch i a re clk 0\n.names a n\n0 1\n"
                     ".subckt part c=clk d=a q=w\n.cname u\n.latch w y re clk 0\n.end\n"
                     ".model part\n.inputs c d\n.outputs q\n.latch d r re c 0\n.names r q\n0 1",
                     {}, {"u"});
    const CDB_ATOM_ITERM* inner = design.iterm("u|r", IN::D);
    const auto slack = [&] {
        return STA_SLACK_CALCULATOR().get_worst_slack(inner, STA_SCOPE::setup(TDB_CORNER::SLOW_HOT));
    };
    const std::optional<PICOSECONDS> direct = slack();
    CDB_ATOM_ITERM* boundary = cdb_hier_get_equivalent_iterm(inner->get_source(CDB_TRAVERSE::LOCAL));
    boundary->connect_to(design.oterm("n"));
    EXPECT_EQ(slack(), *direct - 250 - 190);
    boundary->set_gnd();
    EXPECT_EQ(slack(), std::nullopt);
    expect_equal_to_full("tied off");
}

TEST_F(INCREMENTAL_TIMING, keeps_the_least_period_of_each_clock_through_a_table_of_edits)
{
    TEST_CHIP design(two_clock_blif({.luts = 120, .registers = 40}));
    design.fit();
    constrain(rich_constraints());
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID fitted = CDB_JOURNAL::get().get_checkpoint();
    const auto worst_path = [] { return sta_find_worst_paths(timer(), STA_SCOPE::setup(), 1).front(); };
    const auto location_of = [&](const CDB_ATOM_NODE* atom) {
        return design.chip().get_device().get_xy(atom->get_location_index()).value_or(XY{0, 0});
    };
    const auto move_far = [&](CDB_ATOM_NODE* cell) {
        const BBOX grid = design.chip().get_device().get_bounds();
        const XY at = location_of(cell);
        const XY far{at.x < grid.x_max / 2 ? grid.x_max : 0, at.y < grid.y_max / 2 ? grid.y_max : 0};
        cell->set_location_index(place_find_nearest_site(cell, far));
    };
    const auto lut_on = [](const STA_PATH& path) {
        for (const TDB_EDGE* edge : path.edges)
            if (edge->get_dst_node()->get_atom()->is_lcell())
                return edge->get_dst_node()->get_atom();
        throw std::logic_error("the worst path has no LUT");
    };
    const TDB_TIMING_MODELS all = TDB_TIMING_MODEL::get_list_of_timing_models();
    CDB_ATOM_NODE* clocked = nullptr;
    const std::vector<std::pair<std::string, std::function<void()>>> edits{
        {"the first question", [] {}},
        {"the register at the end of the worst path clocked through a LUT",
         [&] {
             CDB_ATOM_NODE* lut = design.top().create_node(ATOM_TYPE::LCELL_COMB, design.name("clock_lut"));
             lut->create_input_term(IN::DATAC)->connect_to(design.oterm("clk~input"));
             lut->set_location_index(place_find_nearest_site(lut, location_of(design.atom("clk~input"))));
             for (const STA_PATH& path : sta_find_worst_paths(timer(), STA_SCOPE::setup(), 100))
                 if (!clocked && path.get_end().get_atom()->is_ff())
                     clocked = path.get_end().get_atom();
             clocked->create_input_term(IN::CLK)->connect_to(lut->create_output_term(OUTPUT_PORT::COMBOUT));
         }},
        // Only the clock at the register comes later: no time on its data path changes.
        {"that LUT moved away", [&] { move_far(design.atom("clock_lut")); }},
        {"a LUT of the worst path moved away", [&] { move_far(lut_on(worst_path())); }},
        {"the register at its end moved away", [&] { move_far(worst_path().get_end().get_atom()); }},
        {"the register at its end removed", [&] { design.top().remove_node(worst_path().get_end().get_atom()); }},
        {"the register at its start unplaced",
         [&] { worst_path().get_start().get_atom()->set_location_index(GID::NONE); }},
        {"a register fed by the far end of the die",
         [&] {
             CDB_ATOM_NODE* lut = design.atom("n3");
             move_far(lut);
             design.atom("r9")->iterms().front()->connect_to(lut->get_single_oterm());
         }},
        {"a shorter period for clkb",
         [&] {
             SDC_CONSTRAINTS shorter = rich_constraints();
             shorter.clocks[1].period = 1200;
             constrain(shorter);
         }},
        {"the slow cold corner alone",
         [&] { sta_set_corners_for_analysis({all[1]}, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::BOTH); }},
        {"every corner again", [&] { sta_set_corners_for_analysis(all, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::BOTH); }},
        {"back to the fit", [&] { CDB_JOURNAL::get().restore(fitted); }},
    };
    std::set<std::map<int, PICOSECONDS>> seen;
    for (const auto& [name, edit] : edits) {
        edit();
        const auto full = TDB_MANAGER::get()->analyze_from_scratch();
        const std::map<int, PICOSECONDS> kept = sta_find_min_periods(timer());
        ASSERT_EQ(kept, min_periods_by_walking(*full)) << "after " << name;
        ASSERT_EQ(kept.size(), 2U) << "after " << name;
        seen.insert(kept);
    }
    // Periods that no edit changed would show nothing.
    EXPECT_GE(seen.size(), 5U);
}

// Slack allocation walks from an edge along edges of the same slack, and would never end without this.
TEST_F(INCREMENTAL_TIMING, the_worst_slack_into_a_node_is_the_worst_out_of_it_from_any_thread)
{
    TEST_CHIP design(two_clock_blif({.luts = 150, .registers = 30}));
    design.fit();
    constrain(rich_constraints());
    timer().update();
    const auto check = [](STA_SCOPE scope) {
        const auto worst = [scope](const auto& edges) {
            PICOSECONDS least = TIME_UNSET;
            for (const TDB_EDGE* edge : edges)
                least = std::min(least, STA_SLACK_CALCULATOR().get_worst_slack(edge, scope).value_or(TIME_UNSET));
            return least;
        };
        for (const TDB_NODE* node : timer().nodes())
            ASSERT_TRUE(node->is_keeper() || worst(node->fanin()) == worst(node->fanout())) << node->get_string_name();
    };
    const std::jthread setup(check, STA_SCOPE::setup());
    const std::jthread hold(check, STA_SCOPE::hold());
}

} // namespace
