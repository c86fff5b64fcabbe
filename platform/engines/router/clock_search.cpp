#include "platform/engines/router/clock_search.h"

#include "platform/routing/cdb_re_routing.h"

#include <algorithm>

namespace {

constexpr float ELEMENT_COST = 10;
/// Networks are scarce: a net takes a further one only when its own cannot reach the pin at any reasonable price.
constexpr float ROOT_COST = 100'000;

bool is_fed_by_clock_network(const DYGR_ROUTE_INFO& graph, GID element)
{
    const std::span<const GID> feeders = graph.fanin_gids(element);
    return std::any_of(feeders.begin(), feeders.end(),
                       [&](GID feeder) { return graph.get_element(feeder).is_clock_network(); });
}

} // namespace

bool route_takes_clock_network(const DYGR_ROUTE_INFO& graph, GID pin, bool is_global)
{
    const std::span<const GID> feeders = graph.fanin_gids(pin);
    const auto is_on_network = [&](GID element) { return graph.get_element(element).is_clock_network(); };
    if (!is_global)
        return !feeders.empty() && std::all_of(feeders.begin(), feeders.end(), is_on_network);
    return std::any_of(feeders.begin(), feeders.end(),
                       [&](GID feeder) { return is_on_network(feeder) || is_fed_by_clock_network(graph, feeder); });
}

void route_list_clock_contacts(const CDB_RE_ROUTING& routing, GID pin, std::vector<GID>& contacts)
{
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    std::vector<GID> cone{pin};
    for (size_t next = 0; next < cone.size(); ++next) {
        if (routing.is_used(cone[next])) {
            contacts.push_back(cone[next]);
            continue;
        }
        for (GID feeder : graph.fanin_gids(cone[next])) {
            const bool leads_up = graph.get_element(feeder).is_clock_network() || graph.is_lab_input_mux(feeder);
            if (leads_up && std::find(cone.begin(), cone.end(), feeder) == cone.end())
                cone.push_back(feeder);
        }
    }
}

ROUTE_CLOCK_SEARCH::ROUTE_CLOCK_SEARCH(ROUTE_WORKSPACE& workspace, ROUTE_PATH_SEARCH& general_search)
    : m_workspace(workspace), m_graph(workspace.graph()), m_general_search(general_search)
{
}

ROUTE_PATH ROUTE_CLOCK_SEARCH::find(const ROUTE_TREE& tree, const ROUTE_REQUEST& request)
{
    m_pin = request.target;
    m_stamp = ROUTE_WORKSPACE::new_stamp();
    m_open.clear();
    if (m_workspace.is_open_target(m_pin))
        reach(m_pin, GID::NONE, 0);

    while (!m_open.empty()) {
        std::pop_heap(m_open.begin(), m_open.end(), std::greater<>());
        const auto [cost, element] = m_open.back();
        m_open.pop_back();
        if (m_graph.get_dev_element_from_gid(element) == DEVICE_ELEMENT::GLOBAL_CLOCK_ROOT)
            return enter_at(element, tree, request);

        for (GID feeder : m_graph.fanin_gids(element)) {
            const int node = tree.find(feeder);
            if (!may_feed(feeder, element, node != ROUTE_TREE::NONE))
                continue;
            if (node == ROUTE_TREE::NONE && m_workspace.is_open(m_workspace[feeder]))
                reach(feeder, element, cost);
            else if (node != ROUTE_TREE::NONE && tree[node].source == request.source && tree.can_drive(node, element))
                return {node, way_down_from(element)};
        }
    }
    return {};
}

void ROUTE_CLOCK_SEARCH::reach(GID element, GID next, float cost_after)
{
    // What an element costs does not depend on the way to it, so the first way is the cheapest.
    ROUTE_CELL& cell = m_workspace[element];
    if (std::exchange(cell.visit, m_stamp) == m_stamp)
        return;
    const bool is_root = m_graph.get_dev_element_from_gid(element) == DEVICE_ELEMENT::GLOBAL_CLOCK_ROOT;
    cell.next = next;
    m_open.emplace_back(cost_after + (is_root ? ROOT_COST : ELEMENT_COST) + m_workspace.congestion(cell), element);
    std::push_heap(m_open.begin(), m_open.end(), std::greater<>());
}

bool ROUTE_CLOCK_SEARCH::may_feed(GID feeder, GID element, bool is_in_tree) const
{
    if (m_graph.get_element(feeder).is_clock_network())
        return true;
    // A LAB's clock mux stands between the network and the pin, and a clock gate feeds the network directly.
    return element == m_pin ? m_graph.is_lab_input_mux(feeder)
                            : is_in_tree && m_graph.get_element(element).is_clock_network();
}

std::vector<GID> ROUTE_CLOCK_SEARCH::way_down_from(GID element) const
{
    std::vector<GID> way;
    for (; element != GID::NONE; element = m_workspace[element].next)
        way.push_back(element);
    return way;
}

ROUTE_PATH ROUTE_CLOCK_SEARCH::enter_at(GID root, const ROUTE_TREE& tree, ROUTE_REQUEST request)
{
    const std::vector<GID> way = way_down_from(m_workspace[root].next);
    request.target = root;
    ROUTE_PATH path = m_general_search.find_cheapest(tree, request);
    path.elements.insert(path.elements.end(), way.begin(), way.end());
    return path;
}
