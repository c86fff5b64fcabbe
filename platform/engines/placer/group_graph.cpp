#include "platform/engines/placer/group_graph.h"

#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/place_db.h"

#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace {

constexpr int NO_NODE = -1;
/// All timing weights together, against all wire weights.
constexpr float TIMING_SHARE = 0.45f;
/// Criticality is squared this often, at the start and at the end.
constexpr int FIRST_SQUARINGS = 2;
constexpr int LAST_SQUARINGS = 5;
/// How much of the earlier timing weight stays, so that a path that has just been mended does not slip back at once.
constexpr float WEIGHT_MEMORY = 0.6f;

} // namespace

GROUP_GRAPH::GROUP_GRAPH(PLACE_CONNECTIONS& connections, std::span<const PLACE_GROUP> groups)
    : m_connections(connections)
{
    const std::vector<int> node_of_cell = find_nodes(groups);
    add_edges(node_of_cell);
    if (connections.is_timed())
        set_local_delays(groups, node_of_cell);
    list_neighbours();
}

std::vector<int> GROUP_GRAPH::find_nodes(std::span<const PLACE_GROUP> groups)
{
    std::vector<int> node_of_cell(m_connections.cells().size(), NO_NODE);
    for (const PLACE_GROUP& group : groups) {
        for (const PLACED_ATOM& member : group.atoms)
            node_of_cell[m_connections.cell_of(member.atom)] = m_node_count;
        ++m_node_count;
    }

    std::map<XY, int> node_of_tile;
    for (size_t cell = 0; cell < node_of_cell.size(); ++cell) {
        const std::optional<XY> tile = PLACE_DB::get()->get_base_xy_from_atom(m_connections.cells()[cell]);
        if (!tile)
            continue;
        const auto [entry, is_new] = node_of_tile.emplace(*tile, m_node_count);
        if (is_new) {
            m_fixed_tiles.push_back(*tile);
            ++m_node_count;
        }
        node_of_cell[cell] = entry->second;
    }
    return node_of_cell;
}

/// A net is a star around its driver. Its branches share wire, the more the more there are.
void GROUP_GRAPH::add_edges(const std::vector<int>& node_of_cell)
{
    std::unordered_map<uint64_t, int> edge_between;
    std::vector<int> last_net_at(m_node_count, -1);
    std::vector<int> branches;
    for (int net = 0; net < m_connections.get_net_count(); ++net) {
        branches.clear();
        for (int n = m_connections.get_first_of_net(net); n < m_connections.get_first_of_net(net + 1); ++n) {
            const int from = node_of_cell[m_connections[n].driver_cell];
            const int to = node_of_cell[m_connections[n].sink_cell];
            if (from == NO_NODE || to == NO_NODE || from == to)
                continue;
            const uint64_t key = uint64_t(std::min(from, to)) * m_node_count + std::max(from, to);
            const auto [entry, is_new] = edge_between.emplace(key, m_edges.size());
            if (is_new)
                m_edges.push_back({from, to});
            m_crossings.push_back({n, entry->second});
            if (std::exchange(last_net_at[to], net) != net)
                branches.push_back(entry->second);
        }
        for (const int edge : branches)
            m_edges[edge].wire_weight += 1 / std::sqrt(static_cast<float>(branches.size()));
    }
}

void GROUP_GRAPH::set_local_delays(std::span<const PLACE_GROUP> groups, const std::vector<int>& node_of_cell)
{
    std::vector<int> z_of_cell(node_of_cell.size());
    for (const PLACE_GROUP& group : groups)
        for (const PLACED_ATOM& member : group.atoms)
            z_of_cell[m_connections.cell_of(member.atom)] = member.z;

    for (int n = 0; n < m_connections.size(); ++n) {
        const PLACE_CONNECTION& link = m_connections[n];
        const int node = node_of_cell[link.sink_cell];
        if (node == NO_NODE || node >= std::ssize(groups) || node != node_of_cell[link.driver_cell])
            continue;
        const bool is_internal = groups[node].kind == DEVICE_ELEMENT::LAB
                                     ? link.sink->get_source() == link.driver &&
                                           lab_links_internally(link.driver, z_of_cell[link.driver_cell], link.sink,
                                                                z_of_cell[link.sink_cell])
                                     : groups[node].kind == DEVICE_ELEMENT::IO_PAD_SITE;
        m_connections.set_delay(n, is_internal ? 0 : fdi_estimate_delay({}, {}));
    }
}

void GROUP_GRAPH::list_neighbours()
{
    m_starts.assign(m_node_count + 1, 0);
    for (const EDGE& edge : m_edges) {
        ++m_starts[edge.from];
        ++m_starts[edge.to];
    }
    // Each start is first the end of its list, and walks back as the list is filled.
    std::partial_sum(m_starts.begin(), m_starts.end(), m_starts.begin());
    m_neighbours.resize(2 * m_edges.size());
    for (const EDGE& edge : m_edges) {
        m_neighbours[--m_starts[edge.from]] = {edge.to, edge.wire_weight + edge.timing_weight};
        m_neighbours[--m_starts[edge.to]] = {edge.from, edge.wire_weight + edge.timing_weight};
    }
}

void GROUP_GRAPH::reweigh(std::span<const XY> tiles, float progress)
{
    if (!m_connections.is_timed())
        return;
    for (const auto& [connection, edge] : m_crossings)
        m_connections.set_delay(connection, fdi_estimate_delay(tiles[m_edges[edge].from], tiles[m_edges[edge].to]));
    m_connections.update_criticalities();

    const int squarings = FIRST_SQUARINGS + static_cast<int>(progress * (LAST_SQUARINGS - FIRST_SQUARINGS + 1));
    std::vector<float> urgency(m_edges.size());
    double total_urgency = 0;
    for (const auto& [connection, edge] : m_crossings) {
        float value = m_connections[connection].criticality;
        for (int n = 0; n < std::min(squarings, LAST_SQUARINGS); ++n)
            value *= value;
        urgency[edge] += value;
        total_urgency += value;
    }
    double total_wire = 0;
    for (const EDGE& edge : m_edges)
        total_wire += edge.wire_weight;

    // With only a few critical connections, or none between groups, they must not get the whole share.
    const float scale = static_cast<float>(TIMING_SHARE * total_wire / std::max(total_urgency, 0.02 * total_wire));
    for (size_t edge = 0; edge < m_edges.size(); ++edge)
        m_edges[edge].timing_weight =
            WEIGHT_MEMORY * m_edges[edge].timing_weight + (1 - WEIGHT_MEMORY) * scale * urgency[edge];
    list_neighbours();
}
