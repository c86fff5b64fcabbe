#include "fitter/fitx/router/fitx_path_search.h"

#include "fitter/fitx/debug_print.h"

#include <algorithm>

FITX_PATH_SEARCH::FITX_PATH_SEARCH(const DYGR_ROUTE_INFO& graph, const FITX_NC_ROUTER_SETTINGS& settings,
                                   const FITX_NC_ROUTER_STATE& state)
    : m_graph(graph), m_settings(settings), m_state(state), m_is_discovered(graph.size()), m_labels(graph.size())
{
}

FITX_PATH_SEARCH::PATH FITX_PATH_SEARCH::find_path(const FITX_NC_ROUTER_CONNECTION& connection,
                                                   const FITX_ROUTE_TREE& tree)
{
    const uint32_t sink = connection.dst;
    const XY target = m_graph.get_element(routing_gid(sink)).get_xy();
    start(connection.src, tree);
    // The sink's label is final as soon as it has one, but the wavefront shows all that comes before its turn.
    while (!m_queue.empty() && (m_settings.dump_wavefront || !m_is_discovered[sink])) {
        const uint32_t element = pop();
        if (element == sink)
            break;
        if (can_branch(element, tree))
            expand(element, target);
    }
    if (!m_is_discovered[sink] || m_labels[sink].predecessor == SEED)
        throw FITX_NC_ROUTER::NO_ROUTE_EXCEPTION(connection);
    fitx_debug_print("Route cost to %d: %f\n", sink, m_labels[sink].path_cost);
    return trace_path(sink);
}

void FITX_PATH_SEARCH::add_path_to_tree(FITX_ROUTE_TREE& tree, const PATH& path) const
{
    int node = tree.empty() ? tree.add_root(static_cast<int>(path.back())) : m_labels[path.back()].tree_node;
    for (auto element = path.rbegin() + 1; element != path.rend(); ++element)
        node = tree.add_child(node, static_cast<int>(*element));
}

/// The seeds count as discovered, so no cycle of the graph can give one a predecessor.
void FITX_PATH_SEARCH::start(uint32_t source, const FITX_ROUTE_TREE& tree)
{
    for (const uint32_t element : m_discovered)
        m_is_discovered[element] = 0;
    m_discovered.clear();
    m_queue.clear();

    const double source_cost = m_state.node_costs[source].total();
    if (tree.empty())
        discover(source, {0, SEED, FITX_ROUTE_TREE::NONE}, source_cost);
    for (const int node : tree.preorder())
        discover(tree[node], {0, SEED, node}, source_cost);
    m_labels[source].path_cost = source_cost;
}

void FITX_PATH_SEARCH::discover(uint32_t element, const LABEL& label, double key)
{
    m_is_discovered[element] = 1;
    m_discovered.push_back(element);
    m_labels[element] = label;
    m_queue.push_back({element, key});
    std::push_heap(m_queue.begin(), m_queue.end(), std::greater());
}

uint32_t FITX_PATH_SEARCH::pop()
{
    const uint32_t element = m_queue.front().element;
    std::pop_heap(m_queue.begin(), m_queue.end(), std::greater());
    m_queue.pop_back();
    return element;
}

bool FITX_PATH_SEARCH::can_branch(uint32_t element, const FITX_ROUTE_TREE& tree) const
{
    const int node = m_labels[element].tree_node;
    if (node == FITX_ROUTE_TREE::NONE)
        return true;
    int children = 0;
    for (int child = tree.first_child(node); child != FITX_ROUTE_TREE::NONE; child = tree.next_sibling(child))
        ++children;
    return children < m_graph.get_element(routing_gid(element)).get_fanout_limit();
}

/// Distance and the penalty for an occupied element only order the queue: they are not passed on in the path cost.
void FITX_PATH_SEARCH::expand(uint32_t element, XY target)
{
    const double cost_so_far = m_labels[element].path_cost;
    const double occupied_penalty = m_state.present_factor + m_settings.present_increment;
    for (const GID gid : m_graph.fanout_gids(routing_gid(element))) {
        const uint32_t next = index_of(gid);
        if (m_is_discovered[next])
            continue;
        const double path_cost = m_state.node_costs[next].total() + cost_so_far;
        if (m_settings.dump_wavefront)
            fitx_debug_print("Queuing %s cost: %f", std::to_string(next), path_cost);
        const int distance = manhattan_distance(m_graph.get_element(gid).get_xy(), target);
        const double penalty = m_state.occupied[next] ? occupied_penalty : 0;
        discover(next, {path_cost, element, FITX_ROUTE_TREE::NONE},
                 distance * m_settings.distance_weight + path_cost + penalty);
    }
}

FITX_PATH_SEARCH::PATH FITX_PATH_SEARCH::trace_path(uint32_t sink) const
{
    PATH path{sink};
    while (m_labels[path.back()].predecessor != SEED)
        path.push_back(m_labels[path.back()].predecessor);
    return path;
}
