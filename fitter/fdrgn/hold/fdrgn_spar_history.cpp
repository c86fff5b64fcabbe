#include "fitter/fdrgn/hold/fdrgn_spar_history.h"

#include "platform/core/internal_error.h"
#include "platform/engines/editor/vcm.h"

void SPAR_HISTORY::save_iteration_history(const SPAR_ARCS& arcs)
{
    ITERATION& saved = m_iterations.emplace_back();
    saved.arcs.insert(arcs.all().begin(), arcs.all().end());
    // Nodes are only ever added, parents first, so adding them again in that order gives the same ids.
    for (int node = 0; node < arcs.forest().id_limit(); ++node)
        saved.forest.add_child(arcs.forest().parent(node), arcs.forest()[node]);
    m_group_member = nullptr;
}

const ARC_INFO* SPAR_HISTORY::find_arc_in_iteration(CDB_ATOM_ITERM* iterm, int iteration)
{
    if (iteration == -1)
        return nullptr;
    MSG_ASSERT_TEXT(iteration >= 0 && iteration < size(), "iteration >= 0 && iteration < m_iteration");
    ITERATION& past = m_iterations[static_cast<size_t>(iteration)];
    if (const auto own = past.arcs.find(iterm); own != past.arcs.end())
        return &own->second;
    if (!is_routing_gid(iterm->get_my_node()->get_location_index()))
        return nullptr;
    const ARC_INFO* predecessor = find_by_position(iterm, past);
    return predecessor ? &past.arcs.emplace(iterm, *predecessor).first->second : nullptr;
}

/// The record that stood as far above one of the terminal's sinks as the terminal does now.
const ARC_INFO* SPAR_HISTORY::find_by_position(CDB_ATOM_ITERM* iterm, const ITERATION& past)
{
    if (std::exchange(m_group_member, iterm) != iterm)
        m_group = m_vcm.get_iterm_forest_for_reroute_with_shared_tlp_iterms(iterm);

    for (int node : m_group.leaves()) {
        const auto sink = past.arcs.find(m_group[node]);
        int past_node = sink == past.arcs.end() ? QGL_INVALID_ID : sink->second.forest_node;
        while (node != QGL_INVALID_ID && past_node != QGL_INVALID_ID && m_group[node] != iterm) {
            node = m_group.parent(node);
            past_node = past.forest.parent(past_node);
        }
        if (node != QGL_INVALID_ID && past_node != QGL_INVALID_ID)
            return &past.arcs.at(past.forest[past_node]);
    }
    return nullptr;
}

const ARC_INFO* SPAR_HISTORY::find_last_arc(CDB_ATOM_ITERM* iterm)
{
    for (int iteration = size() - 1; iteration >= 0; --iteration) {
        if (const ARC_INFO* arc = find_arc_in_iteration(iterm, iteration))
            return arc;
    }
    return nullptr;
}

VODAZ::DELAY_BUDGET SPAR_HISTORY::carried_over_budget(CDB_ATOM_ITERM* iterm, const ARC_INFO& present)
{
    return {carried_over(iterm, present, &ARC_INFO::hold_slack, &VODAZ::DELAY_BUDGET::min),
            carried_over(iterm, present, &ARC_INFO::setup_slack, &VODAZ::DELAY_BUDGET::max)};
}

PICOSECONDS SPAR_HISTORY::carried_over(CDB_ATOM_ITERM* iterm, const ARC_INFO& present, PICOSECONDS ARC_INFO::*slack,
                                       PICOSECONDS VODAZ::DELAY_BUDGET::*bound)
{
    PICOSECONDS second_best = TIME_UNSET;
    const ARC_INFO* after = &present;
    for (int iteration = size() - 1; iteration >= 0; --iteration) {
        const ARC_INFO* arc = find_arc_in_iteration(iterm, iteration);
        if (arc && arc->state != ARC_STATE::IGNORE) {
            if (after && after->*slack >= 0 && after->*slack != TIME_UNSET)
                return arc->budget.*bound;
            // It was no arc in the next iteration, which suggests that it did not fail.
            if (!after && second_best == TIME_UNSET)
                second_best = arc->budget.*bound;
        }
        after = arc;
    }
    return second_best;
}
