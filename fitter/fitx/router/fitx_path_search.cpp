#include "fitter/fitx/router/fitx_path_search.h"

#include "fitter/fitx/debug_print.h"

#include <algorithm>

namespace {

constexpr uint32_t NO_TREE_NODE = ~FITX_NC_ROUTER_ELEMENT::SEED;

uint32_t seed_link(int tree_node)
{
    return FITX_NC_ROUTER_ELEMENT::SEED |
           (tree_node == FITX_ROUTE_TREE::NONE ? NO_TREE_NODE : static_cast<uint32_t>(tree_node));
}

} // namespace

FITX_PATH_SEARCH::FITX_PATH_SEARCH(const DYGR_ROUTE_INFO& graph, const FITX_NC_ROUTER_SETTINGS& settings,
                                   FITX_NC_ROUTER_STATE& state)
    : m_graph(graph), m_settings(settings), m_state(state), m_is_discovered((graph.size() + 63) / 64)
{
    if (!settings.dump_wavefront) {
        m_fanout.emplace(graph);
        m_in_sink_cone.resize(graph.size());
        m_enters_sink_cone.resize(graph.size());
    }
}

FITX_PATH_SEARCH::PATH FITX_PATH_SEARCH::find_path(const FITX_NC_ROUTER_CONNECTION& connection,
                                                   const FITX_ROUTE_TREE& tree)
{
    const uint32_t sink = connection.dst;
    m_target = {m_state[sink].x, m_state[sink].y};
    if (m_fanout)
        mark_sink_cone(sink);
    start(connection.src, tree);
    // The sink's label is final as soon as it has one, but the wavefront shows all that comes before its turn.
    while (!m_queue.empty() && (m_settings.dump_wavefront || !is_discovered(sink))) {
        const uint32_t element = pop();
        if (element == sink)
            break;
        // Most often the next to come out, so its fanout loads while this element is expanded.
        prefetch_fanout_of_next();
        if (can_branch(element, tree))
            expand(element);
    }
    if (!is_discovered(sink) || (m_state[sink].predecessor & FITX_NC_ROUTER_ELEMENT::SEED) != 0)
        throw FITX_NC_ROUTER::NO_ROUTE_EXCEPTION(connection);
    fitx_debug_print("Route cost to %d: %f\n", sink, m_state[sink].path_cost);
    return trace_path(sink);
}

void FITX_PATH_SEARCH::add_path_to_tree(FITX_ROUTE_TREE& tree, const PATH& path) const
{
    int node = tree.empty() ? tree.add_root(static_cast<int>(path.back())) : tree_node_of(path.back());
    for (auto element = path.rbegin() + 1; element != path.rend(); ++element)
        node = tree.add_child(node, static_cast<int>(*element));
}

int FITX_PATH_SEARCH::tree_node_of(uint32_t element) const
{
    const uint32_t node = m_state[element].predecessor & ~FITX_NC_ROUTER_ELEMENT::SEED;
    return node == NO_TREE_NODE ? FITX_ROUTE_TREE::NONE : static_cast<int>(node);
}

void FITX_PATH_SEARCH::mark_sink_cone(uint32_t sink)
{
    for (const uint32_t element : m_sink_cone)
        m_in_sink_cone[element] = false;
    for (const uint32_t element : m_cone_entries)
        m_enters_sink_cone[element] = false;
    m_sink_cone.clear();
    m_cone_entries.clear();
    if (!m_fanout->is_bound(sink))
        return;
    m_sink_cone.push_back(sink);
    m_in_sink_cone[sink] = true;
    for (size_t next = 0; next < m_sink_cone.size(); ++next) {
        for (const GID gid : m_graph.fanin_gids(routing_gid(m_sink_cone[next]))) {
            const uint32_t element = index_of(gid);
            if (!m_fanout->is_bound(element)) {
                if (!m_enters_sink_cone[element])
                    m_cone_entries.push_back(element);
                m_enters_sink_cone[element] = true;
            } else if (!m_in_sink_cone[element]) {
                m_in_sink_cone[element] = true;
                m_sink_cone.push_back(element);
            }
        }
    }
}

/// The seeds count as discovered, so no cycle of the graph can give one a predecessor. A tree element that cannot
/// reach the sink is no seed, and no neighbour either.
void FITX_PATH_SEARCH::start(uint32_t source, const FITX_ROUTE_TREE& tree)
{
    for (const uint32_t element : m_discovered)
        m_is_discovered[element / 64] &= ~(uint64_t{1} << (element % 64));
    m_discovered.clear();
    m_queue.clear();

    const double source_cost = m_state[source].cost;
    if (tree.empty())
        discover(source, 0, seed_link(FITX_ROUTE_TREE::NONE), source_cost, distance_to_sink(source));
    for (const int node : tree.preorder()) {
        const auto element = static_cast<uint32_t>(tree[node]);
        if (!m_fanout || may_reach_sink(element))
            discover(element, 0, seed_link(node), source_cost, distance_to_sink(element));
    }
    m_state[source].path_cost = source_cost;
}

void FITX_PATH_SEARCH::discover(uint32_t element, double path_cost, uint32_t predecessor, double key, int distance)
{
    m_is_discovered[element / 64] |= uint64_t{1} << (element % 64);
    m_discovered.push_back(element);
    FITX_NC_ROUTER_ELEMENT& record = m_state[element];
    record.path_cost = path_cost;
    record.predecessor = predecessor;
    m_queue.emplace_back(element, key, distance);
    ++m_queued;
    std::push_heap(m_queue.begin(), m_queue.end(), std::greater());
}

void FITX_PATH_SEARCH::prefetch_fanout_of_next() const
{
    if (m_queue.empty())
        return;
    const uint32_t next = m_queue.front().element();
    __builtin_prefetch(m_fanout ? static_cast<const void*>(m_fanout->unbound_fanout(next).data())
                                : m_graph.fanout_gids(routing_gid(next)).data());
}

uint32_t FITX_PATH_SEARCH::pop()
{
    const uint32_t element = m_queue.front().element();
    std::pop_heap(m_queue.begin(), m_queue.end(), std::greater());
    m_queue.pop_back();
    return element;
}

bool FITX_PATH_SEARCH::can_branch(uint32_t element, const FITX_ROUTE_TREE& tree) const
{
    if ((m_state[element].predecessor & FITX_NC_ROUTER_ELEMENT::SEED) == 0)
        return true;
    const int node = tree_node_of(element);
    if (node == FITX_ROUTE_TREE::NONE)
        return true;
    int children = 0;
    for (int child = tree.first_child(node); child != FITX_ROUTE_TREE::NONE; child = tree.next_sibling(child))
        ++children;
    return children < m_graph.get_element(routing_gid(element)).get_fanout_limit();
}

/// Distance and the penalty for an occupied element only order the queue: they are not passed on in the path cost.
void FITX_PATH_SEARCH::expand(uint32_t element)
{
    // The records of the new neighbours are fetched together before any is used, as each is most likely far from
    // the others in memory.
    m_new_neighbours.clear();
    if (m_fanout) {
        // Only the sink's cone, and what enters it, lead to bound neighbours that can reach the sink.
        for (const uint32_t next : m_fanout->unbound_fanout(element))
            note_if_new(next);
        if (m_in_sink_cone[element] || m_enters_sink_cone[element])
            for (const GID gid : m_graph.fanout_gids(routing_gid(element)))
                if (m_in_sink_cone[index_of(gid)])
                    note_if_new(index_of(gid));
    } else {
        for (const GID gid : m_graph.fanout_gids(routing_gid(element)))
            note_if_new(index_of(gid));
    }

    const double cost_so_far = m_state[element].path_cost;
    const double occupied_penalty = m_state.present_factor + m_settings.present_increment;
    for (const uint32_t next : m_new_neighbours) {
        // An element that the fanout names twice
        if (is_discovered(next))
            continue;
        const FITX_NC_ROUTER_ELEMENT& record = m_state[next];
        const double path_cost = record.cost + cost_so_far;
        if (m_settings.dump_wavefront)
            fitx_debug_print("Queuing %s cost: %f", std::to_string(next), path_cost);
        const int distance = manhattan_distance({record.x, record.y}, m_target);
        const double penalty = m_state.occupied[next] ? occupied_penalty : 0;
        discover(next, path_cost, element, distance * m_settings.distance_weight + path_cost + penalty, distance);
    }
}

void FITX_PATH_SEARCH::note_if_new(uint32_t element)
{
    if (!is_discovered(element)) {
        m_new_neighbours.push_back(element);
        __builtin_prefetch(&m_state[element]);
    }
}

FITX_PATH_SEARCH::PATH FITX_PATH_SEARCH::trace_path(uint32_t sink) const
{
    PATH path{sink};
    while ((m_state[path.back()].predecessor & FITX_NC_ROUTER_ELEMENT::SEED) == 0)
        path.push_back(m_state[path.back()].predecessor);
    return path;
}
