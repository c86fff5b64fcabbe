#include "platform/engines/router/connection_router.h"

#include "platform/engines/router/register_sites.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

/// Even the most critical connection must feel congestion, or negotiation would never end.
constexpr float HIGHEST_CRITICALITY = 0.95F;
/// A connection with a window starts from its fastest route, and holds on to its wires longer than most.
constexpr float WINDOW_CRITICALITY = 0.8F;

} // namespace

ROUTE_CONNECTION_ROUTER::ROUTE_CONNECTION_ROUTER(ROUTE_WORKSPACE& workspace)
    : m_workspace(workspace), m_search(workspace), m_clock_search(workspace, m_search)
{
}

void ROUTE_CONNECTION_ROUTER::route(ROUTE_NET& net, ROUTE_CONNECTION& connection)
{
    m_net = &net;
    m_connection = &connection;
    m_tips.clear();
    connection.routed_criticality = connection.criticality;
    connection.is_detoured = false;

    if (!connection.vias.empty() && !follow_vias()) {
        abandon();
        connection.vias.clear();
    }
    connection.is_routed = route_segments();
    if (connection.is_routed) {
        connection.failure = VODAZ::IR_FAILURE::NONE;
        net.tree.add_sinks(net.tree.find(connection.pin), connection.sinks.size());
    }
    abandon();
}

void ROUTE_CONNECTION_ROUTER::rip_up(ROUTE_NET& net, ROUTE_CONNECTION& connection)
{
    m_net = &net;
    m_connection = &connection;
    if (std::exchange(connection.is_routed, false))
        net.tree.remove_sinks(net.tree.find(connection.pin), connection.sinks.size());
    release_floating_registers();
}

/// Takes away whatever the attempt has added that leads to no sink.
void ROUTE_CONNECTION_ROUTER::abandon()
{
    for (; !m_tips.empty(); m_tips.pop_back())
        m_net->tree.prune(m_tips.back());
    release_floating_registers();
}

void ROUTE_CONNECTION_ROUTER::release_floating_registers()
{
    for (size_t index : m_connection->registers) {
        const ROUTE_REGISTER& route_register = m_net->registers[index];
        const GID site = route_register.atom->get_location_index();
        if (route_register.site != ROUTE_REGISTER::SITE::FLOATING || site == GID::NONE ||
            m_net->tree.find(site) != ROUTE_TREE::NONE)
            continue;
        route_register.atom->set_location_index(GID::NONE);
        m_workspace[site].is_blocked = !m_workspace.is_open_target(site);
    }
}

bool ROUTE_CONNECTION_ROUTER::follow_vias()
{
    const ROUTE_TREE& tree = m_net->tree;
    size_t segment = 0;
    int last = ROUTE_TREE::DRIVER_PIN;
    for (GID via : m_connection->vias) {
        const bool is_site = segment < m_connection->registers.size() && via == end_of(segment);
        const CDB_ATOM_NODE* route_register = is_site ? register_after(segment).atom : nullptr;
        ROUTE_REQUEST request = request_for(segment, via);
        request.first_node = last;
        if (tree.find(via) == ROUTE_TREE::NONE) {
            const bool is_next =
                m_workspace.graph().get_top_level_graph_from_edge(tree[last].element, via) != GRAPH_TYPE::FULL &&
                tree.can_drive(last, via) && m_workspace.is_open_target(via);
            if (!extend(is_next ? ROUTE_PATH{last, {via}} : find_path(request, {}), route_register))
                return false;
        }
        last = tree.find(via);
        if (tree[last].source != (is_site ? route_register : request.source))
            return false;
        segment += is_site;
    }
    return true;
}

bool ROUTE_CONNECTION_ROUTER::route_segments()
{
    const size_t last = m_connection->registers.size();
    for (size_t segment = 0; segment <= last; ++segment) {
        const GID end = end_of(segment);
        const CDB_ATOM_NODE* route_register = segment < last ? register_after(segment).atom : nullptr;
        if (end != GID::NONE && m_net->tree.find(end) != ROUTE_TREE::NONE)
            continue;
        if (end == GID::NONE
                ? route_to_floating_register(segment)
                : extend(find_path(request_for(segment, end), window_of(segment, segment)), route_register))
            continue;

        m_connection->failure = last > 0                            ? VODAZ::IR_FAILURE::NO_REGISTER_SITE
                                : m_connection->takes_clock_network ? VODAZ::IR_FAILURE::CLOCK_OVERUSE
                                                                    : VODAZ::IR_FAILURE::NO_ROUTE;
        return false;
    }
    return true;
}

/// Takes a site on the way that the connection would go anyway, or else goes looking for one.
bool ROUTE_CONNECTION_ROUTER::route_to_floating_register(size_t segment)
{
    size_t last_segment = segment;
    while (end_of(last_segment) == GID::NONE)
        ++last_segment;
    const ROUTE_REGISTER& floating = register_after(segment);
    const ROUTE_REQUEST request = request_for(segment, end_of(last_segment));

    ROUTE_PATH path = find_path(request, window_of(segment, last_segment));
    if (!path.found() || !shorten_to_site(path, segment, last_segment)) {
        path =
            m_search.find_site(m_net->tree, request, window_of(segment, segment), window_of(segment + 1, last_segment),
                               [&](GID element) { return suits(floating, element); });
    }
    if (!extend(path, floating.atom))
        return false;
    floating.atom->set_location_index(path.elements.back());
    return true;
}

bool ROUTE_CONNECTION_ROUTER::shorten_to_site(ROUTE_PATH& path, size_t segment, size_t last_segment)
{
    const ROUTE_REGISTER& floating = register_after(segment);
    const ROUTE_WINDOW window = window_of(segment, segment);
    const ROUTE_WINDOW rest = window_of(segment + 1, last_segment);
    const size_t following = last_segment - segment - 1;
    // A register with sinks elsewhere stays near its source, so that they need not double back.
    const PICOSECONDS share = floating.feeds_one_pin ? path.delay / static_cast<PICOSECONDS>(following + 2) : 0;

    std::vector<std::tuple<float, PICOSECONDS, size_t>> sites; // Misfit, distance from the share, length of the path
    PICOSECONDS delay = m_net->tree.departure(path.start);
    for (size_t length = 1; length < path.elements.size(); ++length) {
        const GID element = path.elements[length - 1];
        delay += route_branch_delay(m_workspace.graph().get_element(element));
        if (!suits(floating, element))
            continue;
        // Behind a track the next segment can still make up for delay that it lacks.
        const bool can_detour = route_is_track(m_workspace.graph().get_element(element));
        const float rest_cost = can_detour ? rest.excess_cost(path.delay - delay) : rest.miss_cost(path.delay - delay);
        sites.emplace_back(window.miss_cost(delay) + rest_cost, std::abs(delay - share), length);
    }
    if (sites.size() <= following)
        return false;
    const auto [misfit, distance, length] =
        *std::min_element(sites.begin(), sites.end() - static_cast<ptrdiff_t>(following));
    path.elements.resize(length);
    return misfit <= ROUTE_WINDOW::TOLERANCE;
}

bool ROUTE_CONNECTION_ROUTER::suits(const ROUTE_REGISTER& route_register, GID element) const
{
    const DYGR_ROUTE_INFO& graph = m_workspace.graph();
    const bool leads_to_all_sinks = route_is_track(graph.get_element(element)) ||
                                    (route_register.feeds_one_pin && graph.fanout_gids(element).size() == 1);
    return leads_to_all_sinks && route_site_suits(m_workspace.chip(), route_register.atom, element);
}

ROUTE_PATH ROUTE_CONNECTION_ROUTER::find_path(const ROUTE_REQUEST& request, const ROUTE_WINDOW& window)
{
    ROUTE_TREE& tree = m_net->tree;
    if (m_connection->takes_clock_network && route_takes_clock_network(m_workspace.graph(), request.target, true))
        return m_clock_search.find(tree, request);

    if (window.has_min())
        tree.update_delays();
    ROUTE_PATH direct = m_search.find_cheapest(tree, request);
    if (!direct.found() || !window.has_min() || window.miss_cost(direct.delay) == 0)
        return direct;
    m_connection->is_detoured |= direct.delay < window.min();
    ROUTE_PATH detour = m_search.find_detour(tree, request, window);
    return detour.found() ? detour : direct;
}

bool ROUTE_CONNECTION_ROUTER::extend(const ROUTE_PATH& path, const CDB_ATOM_NODE* route_register)
{
    if (!path.found())
        return false;
    m_tips.push_back(m_net->tree.add(path));
    if (route_register)
        m_net->tree.set_register(m_tips.back(), route_register);
    return true;
}

GID ROUTE_CONNECTION_ROUTER::end_of(size_t segment) const
{
    return segment < m_connection->registers.size() ? register_after(segment).atom->get_location_index()
                                                    : m_connection->pin;
}

ROUTE_WINDOW ROUTE_CONNECTION_ROUTER::window_of(size_t first_segment, size_t last_segment) const
{
    if (m_connection->windows.empty())
        return {};
    ROUTE_WINDOW window = m_connection->windows[first_segment];
    for (size_t segment = first_segment + 1; segment <= last_segment; ++segment)
        window.extend(m_connection->windows[segment]);
    return window;
}

ROUTE_REQUEST ROUTE_CONNECTION_ROUTER::request_for(size_t segment, GID target) const
{
    const bool is_urgent = m_connection->priority > 0 || m_connection->window_retries > 0;
    const float least = is_urgent ? 1 : m_connection->windows.empty() ? 0 : WINDOW_CRITICALITY;
    const float criticality = std::max(m_connection->criticality, least);
    return {target, segment == 0 ? nullptr : register_after(segment - 1).atom, criticality,
            1 - std::min(criticality, HIGHEST_CRITICALITY)};
}
