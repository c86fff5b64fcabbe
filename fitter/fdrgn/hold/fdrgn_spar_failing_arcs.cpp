#include "fitter/fdrgn/hold/fdrgn_spar_failing_arcs.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/profiler.h"
#include "platform/device/dygr_route_info.h"
#include "platform/inert/partial_reconfiguration.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

constexpr uint8_t FIRST_SETUP_ATTEMPTS = 3;
/// About what spare wires as extra load can make up for afterwards.
constexpr PICOSECONDS MOST_PARASITIC_FIX = 15;

bool is_on_routing_element(const CDB_ATOM_NODE* atom)
{
    return is_routing_gid(atom->get_location_index());
}

bool has_modifiable_end(const CDB_ATOM_ITERM* iterm)
{
    if (iterm->get_my_node()->is_modifiable() && !QPR::WIRELUTS::is_pr_input_wirelut(iterm->get_my_node()))
        return true;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    return source && source->get_my_node()->is_modifiable() &&
           !QPR::WIRELUTS::is_pr_output_wirelut(source->get_my_node());
}

/// Follows first fanouts. Null when the fabric registers lead nowhere, or in a circle.
const CDB_ATOM_NODE* first_cell_behind_fabric(const CDB_ATOM_NODE* atom)
{
    std::vector<const CDB_ATOM_NODE*> passed;
    while (is_on_routing_element(atom)) {
        const CDB_ATOM_ITERM* fanout =
            atom->get_single_oterm() ? atom->get_single_oterm()->get_first_fanout() : nullptr;
        if (!fanout || std::ranges::find(passed, atom) != passed.end())
            return nullptr;
        passed.push_back(atom);
        atom = fanout->get_my_node();
    }
    return atom;
}

bool is_periphery_or_clock_cell(const CDB_ATOM_NODE* atom)
{
    return CUT_ATOM_UTIL::must_be_in_periphery(atom) || atom->is(ATOM_TYPE::CLKBUF) ||
           atom->is(ATOM_TYPE::CLOCK_GATE) || atom->is(ATOM_TYPE::CLK_PULSE);
}

bool is_reached_by_general_routing(const DYGR_ROUTE_INFO& route_info, GID pin)
{
    return std::ranges::any_of(route_info.fanin_gids(pin), [&](GID feeder) {
        return route_info.get_top_level_graph_from_edge(feeder, pin) != GRAPH_TYPE::DEDICATED;
    });
}

/// One walk over the timing edges.
class FAILING_ARC_SEARCH {
public:
    FAILING_ARC_SEARCH(SPAR_STATE& spar, FAILING_ARCS mode)
        : m_spar(spar), m_settings(spar.settings), m_routing(spar.chip.get_routing()), m_mode(mode)
    {
    }

    void examine(const TDB_EDGE* edge)
    {
        CDB_ATOM_ITERM* iterm = edge->get_iterm();
        const ARC_INFO arc = m_spar.timing.init_arc_timing(edge);
        if (is_near_hold_critical(arc.hold_slack))
            m_spar.hold_halo.try_emplace(iterm, iterm, !is_hold_fixable_iterm(m_routing, iterm));

        const bool fails_hold = is_counted_hold_failure(arc.hold_slack);
        const bool fails_setup = is_failing_slack(arc.setup_slack);
        if (!(fails_hold || fails_setup) || !is_hold_fixable_iterm(m_routing, iterm))
            return;

        const ARC_INFO* last = m_spar.history.find_last_arc(iterm);
        if (fails_setup && arc.setup_slack < m_critical_setup_slack) {
            m_critical_setup_slack = arc.setup_slack;
            m_critical_arc = iterm;
        }
        if (fails_hold) {
            (fails_setup ? m_both : m_hold_only).add(last);
            m_hold.add_endpoint(arc.hold_slack);
            m_big_hold_failures += arc.hold_slack < -MOST_PARASITIC_FIX;
        }
        if (m_mode == FAILING_ARCS::COUNT_ONLY)
            return;

        const std::optional<ARC_STATE> state = choose_arc_state(fails_hold, last, m_spar.iteration, m_settings);
        if (state)
            record(iterm, arc, *state, last);
        if (!fails_hold)
            (state ? m_setup_only : m_ignored).add(last);
    }

    bool is_hold_clean() const { return m_hold.failing_endpoints == 0; }

    void print_summary() const
    {
        fdrgn_debug_print("IRSPAR critical arc %s with setup slack %d",
                          m_critical_arc ? iterm_debug_name(m_critical_arc) : "(none)", m_critical_setup_slack);
        fdrgn_debug_print("IRSPAR Failing hold new/total: %u/%u", m_hold_only.fresh, m_hold_only.total);
        fdrgn_debug_print("IRSPAR Failing setup new/total: %u/%u", m_setup_only.fresh, m_setup_only.total);
        fdrgn_debug_print("IRSPAR Failing both new/total: %u/%u", m_both.fresh, m_both.total);
        fdrgn_debug_print("IRSPAR Ignored setup-failing arcs: %u", m_ignored.total);
        fdrgn_debug_print("IRSPAR hold TNS: %i", m_hold.total_negative_slack);
        fdrgn_debug_print("IRSPAR hold WNS: %i", m_hold.worst_slack.value_or(TIME_UNSET));
        fdrgn_debug_print("IRSPAR number of hold failures too big for parasitic fix-up (>15ps): %u",
                          m_big_hold_failures);
    }

private:
    struct TALLY {
        unsigned total = 0;
        unsigned fresh = 0;

        void add(const ARC_INFO* last)
        {
            ++total;
            fresh += last == nullptr;
        }
    };

    bool is_near_hold_critical(PICOSECONDS slack) const
    {
        return m_settings.halo_for_hold && slack >= 0 && slack < m_settings.hold_crit_slack;
    }

    bool is_counted_hold_failure(PICOSECONDS slack) const
    {
        return is_failing_slack(slack) && m_settings.min_hold_failure < -slack && -slack < m_settings.max_hold_failure;
    }

    void record(CDB_ATOM_ITERM* iterm, ARC_INFO arc, ARC_STATE state, const ARC_INFO* last)
    {
        arc.state = state;
        arc.setup_attempts = last ? last->setup_attempts : FIRST_SETUP_ATTEMPTS;
        if (state == ARC_STATE::FIX_SETUP) {
            arc.budget.min = m_spar.history.carried_over_budget(iterm, arc).min;
            --arc.setup_attempts;
        } else if (state == ARC_STATE::RELAX_HOLD) {
            arc.budget.max = last->budget.max;
            --arc.setup_attempts;
        } else if (state == ARC_STATE::FALLBACK) {
            arc.budget = m_spar.history.carried_over_budget(iterm, arc);
        }
        m_spar.arcs.add(iterm, arc);
    }

    SPAR_STATE& m_spar;
    const SPAR_SETTINGS& m_settings;
    const CDB_RE_ROUTING& m_routing;
    FAILING_ARCS m_mode;

    TALLY m_hold_only;
    TALLY m_setup_only;
    TALLY m_both;
    TALLY m_ignored;
    STA_SUMMARY m_hold;
    unsigned m_big_hold_failures = 0;
    const CDB_ATOM_ITERM* m_critical_arc = nullptr;
    PICOSECONDS m_critical_setup_slack = TIME_UNSET;
};

ARC_STATE state_for_hold_failure(const ARC_INFO* last, bool is_last_iteration)
{
    if (!last)
        return ARC_STATE::FIX_HOLD;
    const bool was_for_setup = last->state == ARC_STATE::FIX_SETUP || last->state == ARC_STATE::RELAX_HOLD;
    if (is_last_iteration || (was_for_setup && last->setup_attempts == 0))
        return ARC_STATE::FALLBACK;
    return last->state == ARC_STATE::RELAX_HOLD ? ARC_STATE::RELAX_HOLD : ARC_STATE::FIX_HOLD;
}

std::optional<ARC_STATE> state_for_setup_failure(const ARC_INFO* last, bool is_last_iteration)
{
    if (last ? last->setup_attempts == 0 : is_last_iteration)
        return std::nullopt;
    const bool has_missed_maximum =
        last && last->state == ARC_STATE::FIX_SETUP && last->achieved.max > last->budget.max;
    return has_missed_maximum || (last && last->state == ARC_STATE::RELAX_HOLD) ? ARC_STATE::RELAX_HOLD
                                                                                : ARC_STATE::FIX_SETUP;
}

} // namespace

bool is_reroutable_iterm(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    return !iterm->is_global() &&
           (is_on_routing_element(iterm->get_my_node()) || routing.find(iterm) != RECORD_ID::NONE);
}

bool is_hold_fixable_iterm(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* cell = first_cell_behind_fabric(iterm->get_my_node());
    if (!has_modifiable_end(iterm) || !cell || is_periphery_or_clock_cell(cell))
        return false;
    const RECORD_ID leaf = routing.find(iterm);
    const RECORD_ID pin = leaf == RECORD_ID::NONE ? RECORD_ID::NONE : routing.get_parent(leaf);
    return pin == RECORD_ID::NONE || !routing.is_element(pin) ||
           is_reached_by_general_routing(routing.get_dygr_route_info(), routing.get_gid(pin));
}

std::vector<const TDB_EDGE*> find_reroutable_edges(const SPAR_STATE& spar)
{
    std::vector<const TDB_EDGE*> edges;
    for (const TDB_EDGE* edge : spar.timing.netlist().edges()) {
        const CDB_ATOM_ITERM* iterm = edge->get_iterm();
        if (iterm && !edge->is_cut() && !edge->is_clock_path() && is_reroutable_iterm(spar.chip.get_routing(), iterm))
            edges.push_back(edge);
    }
    return edges;
}

std::optional<ARC_STATE> choose_arc_state(bool fails_hold, const ARC_INFO* last, int iteration,
                                          const SPAR_SETTINGS& settings)
{
    const bool is_last_iteration = iteration >= settings.num_iter - 1;
    const std::optional<ARC_STATE> state =
        fails_hold ? state_for_hold_failure(last, is_last_iteration) : state_for_setup_failure(last, is_last_iteration);
    const bool is_for_setup = state == ARC_STATE::FIX_SETUP || state == ARC_STATE::RELAX_HOLD;
    return is_for_setup && !settings.fix_setup ? std::nullopt : state;
}

bool populate_failing_arcs(SPAR_STATE& spar, FAILING_ARCS mode)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Populate failing arcs");
    FAILING_ARC_SEARCH search(spar, mode);
    for (const TDB_EDGE* edge : find_reroutable_edges(spar))
        search.examine(edge);
    if (spar.settings.debug)
        search.print_summary();
    return search.is_hold_clean();
}

ARC_INFO& add_affected_arc(SPAR_STATE& spar, CDB_ATOM_ITERM* iterm)
{
    ARC_INFO arc = spar.timing.init_arc_timing(spar.timing.netlist().get_ic_edge_to_iterm(iterm));
    arc.state = ARC_STATE::MAINTAIN;
    arc.budget = spar.history.carried_over_budget(iterm, arc);
    const ARC_INFO* last = spar.history.find_last_arc(iterm);
    arc.setup_attempts = last ? last->setup_attempts : static_cast<uint8_t>(spar.settings.max_setup_attempts);
    return spar.arcs.add(iterm, arc);
}
