#include "fitter/fdrgn/hold/fdrgn_spar_component.h"

namespace {

auto at(auto& values, int id) -> decltype(values[0])
{
    return values[static_cast<size_t>(id)];
}

} // namespace

int SLACK_ALLOC_COMPONENT::add_node(const TDB_NODE* timing_node, bool is_keeper)
{
    m_nodes.push_back({timing_node, is_keeper});
    return node_count() - 1;
}

int SLACK_ALLOC_COMPONENT::add_edge(const SLACK_ALLOC_EDGE& edge)
{
    const int id = edge_count();
    m_edges.push_back(edge);
    m_edges.back().current = edge.initial;
    at(m_nodes, edge.source).out_edges.push_back(id);
    at(m_nodes, edge.destination).in_edges.push_back(id);
    if (edge.iterm) {
        m_arc_edges.push_back(id);
        m_edge_of_iterm[edge.iterm] = id;
    }
    return id;
}

bool SLACK_ALLOC_COMPONENT::sort_topologically()
{
    std::vector<int> awaited(m_nodes.size());
    for (const SLACK_ALLOC_EDGE& edge : m_edges)
        at(awaited, edge.destination) += !node(edge.source).is_keeper;

    m_order.clear();
    size_t keepers = 0;
    for (int id = 0; id < node_count(); ++id) {
        if (node(id).is_keeper)
            ++keepers;
        else if (at(awaited, id) == 0)
            m_order.push_back(id);
    }
    for (size_t next = 0; next < m_order.size(); ++next) {
        for (const int out : node(m_order[next]).out_edges) {
            if (const int destination = edge(out).destination;
                --at(awaited, destination) == 0 && !node(destination).is_keeper)
                m_order.push_back(destination);
        }
    }
    return m_order.size() + keepers == m_nodes.size();
}

int SLACK_ALLOC_COMPONENT::component_edge_of_iterm(const CDB_ATOM_ITERM* iterm) const
{
    const auto found = m_edge_of_iterm.find(iterm);
    return found == m_edge_of_iterm.end() ? QGL_INVALID_ID : found->second;
}

void SLACK_ALLOC_COMPONENT::update_current_slacks(SLACK_SIDE side)
{
    m_upstream_shifts.resize(m_nodes.size());
    m_downstream_shifts.resize(m_nodes.size());
    for (const int id : m_order)
        at(m_upstream_shifts, id) = shift_at(id, side, UPSTREAM, m_upstream_shifts);
    for (auto id = m_order.rbegin(); id != m_order.rend(); ++id)
        at(m_downstream_shifts, *id) = shift_at(*id, side, DOWNSTREAM, m_downstream_shifts);

    for (SLACK_ALLOC_EDGE& edge : m_edges) {
        if (edge.initial[side] != TIME_UNSET)
            edge.current[side] = edge.initial[side] + edge.delta[side] + at(m_upstream_shifts, edge.source) +
                                 at(m_downstream_shifts, edge.destination);
    }
}

/// By how much the deltas on one side of a node change the worst slack through it.
PICOSECONDS SLACK_ALLOC_COMPONENT::shift_at(int id, SLACK_SIDE side, DIRECTION direction,
                                            const std::vector<PICOSECONDS>& shifts) const
{
    PICOSECONDS worst_before = TIME_UNSET;
    PICOSECONDS worst_after = TIME_UNSET;
    for (const int edge_id : node(id).*direction.edges) {
        const SLACK_ALLOC_EDGE& next = edge(edge_id);
        if (next.initial[side] == TIME_UNSET)
            continue;
        worst_before = std::min(worst_before, next.initial[side]);
        worst_after =
            std::min(worst_after, next.initial[side] + next.delta[side] + at(shifts, next.*direction.far_end));
    }
    return worst_after - worst_before;
}

void SLACK_ALLOC_COMPONENT::update_coverage(SLACK_SIDE side)
{
    std::vector<bool> upstream(m_nodes.size());
    std::vector<bool> downstream(m_nodes.size());
    for (const int id : m_order)
        at(upstream, id) = is_covered_at(id, side, UPSTREAM, upstream);
    for (auto id = m_order.rbegin(); id != m_order.rend(); ++id)
        at(downstream, *id) = is_covered_at(*id, side, DOWNSTREAM, downstream);

    for (SLACK_ALLOC_EDGE& edge : m_edges) {
        if (edge.fails(side) && !node(edge.destination).is_keeper)
            edge.is_covered[side] = at(upstream, edge.source) || at(downstream, edge.destination);
    }
}

/// Whether there are failing paths on one side of a node, and each has an adjustable edge.
bool SLACK_ALLOC_COMPONENT::is_covered_at(int id, SLACK_SIDE side, DIRECTION direction,
                                          const std::vector<bool>& covered) const
{
    bool has_failing_edge = false;
    for (const int edge_id : node(id).*direction.edges) {
        const SLACK_ALLOC_EDGE& next = edge(edge_id);
        if (!next.fails(side))
            continue;
        if (!next.is_adjustable(side) && !at(covered, next.*direction.far_end))
            return false;
        has_failing_edge = true;
    }
    return has_failing_edge;
}
