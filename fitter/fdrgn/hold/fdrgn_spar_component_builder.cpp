#include "fitter/fdrgn/hold/fdrgn_spar_component_builder.h"

#include "fitter/fdrgn/hold/fdrgn_spar_graphml.h"
#include "fitter/fdrgn/hold/fdrgn_spar_state.h"
#include "platform/core/internal_error.h"

namespace {

uint32_t component_id_of(const CDB_ATOM_LOGICAL_PORT& seed)
{
    constexpr uint32_t MULTIPLIER = 257;
    constexpr uint32_t OFFSET = 204221711;
    return (index_of(seed.atom) * MULTIPLIER + static_cast<uint32_t>(seed.port)) * MULTIPLIER + seed.index - OFFSET;
}

int first_arc_edge_driven_by(const SLACK_ALLOC_COMPONENT& component, const CDB_ATOM_OTERM* oterm)
{
    for (const CDB_ATOM_ITERM* iterm : oterm->fanout()) {
        if (const int edge = component.component_edge_of_iterm(iterm); edge != QGL_INVALID_ID)
            return edge;
    }
    return QGL_INVALID_ID;
}

/// Joins each keeper to the arcs that it drives. Without a slack, these edges only serve the reader of a dump.
void add_keeper_edges(SLACK_ALLOC_COMPONENT& component)
{
    for (int keeper = 0; keeper < component.node_count(); ++keeper) {
        if (!component.node(keeper).is_keeper)
            continue;
        for (const TDB_EDGE* launch : component.node(keeper).timing_node->fanout()) {
            const CDB_ATOM_OTERM* oterm = launch->get_dst_node()->get_oterm();
            const int arc = oterm ? first_arc_edge_driven_by(component, oterm) : QGL_INVALID_ID;
            if (arc != QGL_INVALID_ID &&
                component.node(component.edge(arc).source).timing_node == launch->get_dst_node())
                component.add_edge({.source = keeper, .destination = component.edge(arc).source});
        }
    }
}

PICOSECONDS worst_initial_slack(const SLACK_ALLOC_COMPONENT& component, const std::vector<int>& edges, SLACK_SIDE side)
{
    PICOSECONDS worst = TIME_UNSET;
    for (const int edge : edges)
        worst = std::min(worst, component.edge(edge).initial[side]);
    return worst;
}

/// The worst path into a node must also leave it. Allocation cannot settle where the timer says otherwise.
void check_slack_discontinuity(const SLACK_ALLOC_COMPONENT& component, const SPAR_STATE& spar)
{
    for (const SLACK_SIDE side : {SETUP_SIDE, HOLD_SIDE}) {
        for (int id = 0; id < component.node_count(); ++id) {
            const SLACK_ALLOC_NODE& node = component.node(id);
            const PICOSECONDS entering = worst_initial_slack(component, node.in_edges, side);
            const PICOSECONDS leaving = worst_initial_slack(component, node.out_edges, side);
            if (node.is_keeper || entering == TIME_UNSET || leaving == TIME_UNSET || entering == leaving)
                continue;
            fdrgn_debug_print("Slack discontinuity: iteration %d component %u node %d", spar.iteration,
                              component.get_id(), id);
            write_component_graphml(component, "irspar_discontinuous_component.graphml");
            MSG_ASSERT_TEXT(!spar.settings.ie_on_slack_discontinuity, "Detected slack discontinuity");
        }
    }
}

} // namespace

SPAR_COMPONENT_BUILDER::SPAR_COMPONENT_BUILDER(SPAR_STATE& spar)
    : m_spar(spar), m_node_build_info(static_cast<size_t>(spar.timing.netlist().nodes().back()->get_id()) + 1)
{
    for (const auto& [iterm, arc] : spar.arcs.all())
        info_of(node_of(iterm)).arc = iterm;
}

SLACK_ALLOC_COMPONENT SPAR_COMPONENT_BUILDER::build_component(CDB_ATOM_ITERM* seed)
{
    ++m_component_count;
    SLACK_ALLOC_COMPONENT component(component_id_of(seed), m_spar.settings.debug_slalloc);
    component.trace("Building component %u", component.get_id());
    build_graph(component, gather(seed));
    if (component.is_traced()) {
        for (const int edge : component.arc_edges())
            component.trace("  %d: %s", edge, iterm_debug_name(component.edge(edge).iterm));
    }
    add_keeper_edges(component);

    if (m_spar.settings.dump_connected_component && component.arc_count() > 1)
        write_component_graphml(component, stl_sprintf("it%d_comp%u.graphml", m_spar.iteration, component.get_id()));
    MSG_ASSERT_TEXT(component.sort_topologically(),
                    stl_sprintf("IRSPAR connected component %u has a cycle", component.get_id()));
    if (component.is_traced())
        check_slack_discontinuity(component, m_spar);
    return component;
}

SPAR_COMPONENT_BUILDER::NODE_BUILD_INFO& SPAR_COMPONENT_BUILDER::info_of(const TDB_NODE* node)
{
    NODE_BUILD_INFO& info = m_node_build_info[static_cast<size_t>(node->get_id())];
    if (info.component != m_component_count)
        info = {info.arc, m_component_count};
    return info;
}

const TDB_NODE* SPAR_COMPONENT_BUILDER::node_of(const CDB_ATOM_ITERM* iterm) const
{
    const TDB_NODE* tdb_node = m_spar.timing.netlist().get_tdb_node_from_iterm(iterm);
    MSG_ASSERT_TEXT(tdb_node, "result.tdb_node");
    return tdb_node;
}

/// Marks the fan-out and fan-in cones of the seed, and of every arc that it meets there or that shares wires with one.
/// Answers the arcs from which the graph can be grown: those that no path may lead to.
std::vector<SPAR_COMPONENT_BUILDER::VISIT> SPAR_COMPONENT_BUILDER::gather(CDB_ATOM_ITERM* seed)
{
    std::vector<VISIT> starts{{node_of(seed), REACHED::AS_ARC}};
    std::vector<VISIT> queue = starts;
    for (size_t next = 0; next < queue.size(); ++next) {
        const VISIT visit = queue[next];
        NODE_BUILD_INFO& info = info_of(visit.node);
        const bool goes_forward =
            (info.arc || visit.how == REACHED::FORWARD) && !std::exchange(info.reached_forward, true);
        const bool goes_backward =
            (info.arc || visit.how == REACHED::BACKWARD) && !std::exchange(info.reached_backward, true);

        if (info.arc && m_visited.insert(info.arc).second) {
            for (CDB_ATOM_ITERM* companion : m_spar.arcs.get_arc_component_iterms(info.arc)) {
                if (m_visited.insert(companion).second)
                    queue.push_back(starts.emplace_back(VISIT{node_of(companion), REACHED::AS_ARC}));
            }
        }
        if (visit.node->is_keeper())
            continue;
        for (const TDB_EDGE* edge : goes_forward ? visit.node->fanout() : visit.node->fanout().end()) {
            if (!edge->is_cut())
                queue.push_back({edge->get_dst_node(), REACHED::FORWARD});
        }
        for (const TDB_EDGE* edge : goes_backward ? visit.node->fanin() : visit.node->fanin().end()) {
            if (!edge->is_cut())
                queue.push_back({edge->get_src_node(), REACHED::BACKWARD});
        }
    }
    return starts;
}

/// Only what lies between arcs is expanded. Its other neighbours become ends of the graph, whose edges stand for all
/// the paths beyond.
void SPAR_COMPONENT_BUILDER::build_graph(SLACK_ALLOC_COMPONENT& component, std::vector<VISIT> queue)
{
    for (size_t next = 0; next < queue.size(); ++next) {
        const VISIT visit = queue[next];
        NODE_BUILD_INFO& info = info_of(visit.node);
        if (visit.how == REACHED::AS_ARC) {
            if (info.node_id != QGL_INVALID_ID)
                continue;
            info.node_id = component.add_node(visit.node, false);
        }
        if (component.is_traced())
            component.trace("VISIT n%d %s", info.node_id, visit.node->get_string_name());
        for (const TDB_EDGE* edge : visit.node->fanout())
            examine_neighbor(component, edge, REACHED::FORWARD, queue);
        for (const TDB_EDGE* edge : visit.node->fanin())
            examine_neighbor(component, edge, REACHED::BACKWARD, queue);
        info.is_expanded = true;
    }
}

void SPAR_COMPONENT_BUILDER::examine_neighbor(SLACK_ALLOC_COMPONENT& component, const TDB_EDGE* edge, REACHED how,
                                              std::vector<VISIT>& queue)
{
    const TDB_NODE* neighbour = how == REACHED::FORWARD ? edge->get_dst_node() : edge->get_src_node();
    NODE_BUILD_INFO& info = info_of(neighbour);
    // The timing graph has no parallel edges, so this one is known exactly when its other end has been expanded.
    if (edge->is_cut() || info.is_expanded)
        return;
    if (info.node_id == QGL_INVALID_ID) {
        info.node_id = component.add_node(neighbour, neighbour->is_keeper());
        if (!neighbour->is_keeper() && info.lies_between_arcs())
            queue.push_back({neighbour, how});
    }

    const NODE_BUILD_INFO& destination = info_of(edge->get_dst_node());
    SLACK_ALLOC_EDGE data = destination.arc ? arc_edge_data(component, destination.arc) : timing_edge_data(edge);
    data.source = info_of(edge->get_src_node()).node_id;
    data.destination = destination.node_id;
    component.add_edge(data);
}

SLACK_ALLOC_EDGE SPAR_COMPONENT_BUILDER::arc_edge_data(const SLACK_ALLOC_COMPONENT& component, CDB_ATOM_ITERM* iterm)
{
    const ARC_INFO& arc = m_spar.arcs.arc_of(iterm);
    SLACK_ALLOC_EDGE data{.iterm = iterm,
                          .is_locked = {arc.budget.max != TIME_UNSET, arc.budget.min != TIME_UNSET},
                          .initial = {arc.setup_slack, arc.hold_slack}};
    if (data.is_locked[HOLD_SIDE])
        data.delta[HOLD_SIDE] = arc.budget.min - arc.sta_delay.min;
    if (data.is_locked[SETUP_SIDE])
        data.delta[SETUP_SIDE] = arc.sta_delay.max - arc.budget.max;
    if (data.is_locked[HOLD_SIDE] || data.is_locked[SETUP_SIDE]) {
        m_spar.arcs.mark_reroute(iterm);
        if (component.is_traced())
            component.trace("  %s has fixed delay budget, reroute.", iterm_debug_name(iterm));
    }
    return data;
}

SLACK_ALLOC_EDGE SPAR_COMPONENT_BUILDER::timing_edge_data(const TDB_EDGE* edge) const
{
    const ARC_INFO timing = m_spar.timing.init_arc_timing(edge);
    return {.initial = {timing.setup_slack, timing.hold_slack}};
}
