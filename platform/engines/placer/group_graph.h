#pragma once

#include "platform/engines/placer/place_connections.h"
#include "platform/engines/placer/place_group.h"

/// What a placement of groups costs: a weight for each pair of nodes that are wired together, times their distance.
/// The first nodes are the groups; the others are the tiles of atoms that stay where they are.
///
/// Wire and delay both grow with distance, so one weight stands for both, and a move costs one pass over a short list.
class GROUP_GRAPH {
public:
    struct NEIGHBOUR {
        int node;
        float weight;
    };

    GROUP_GRAPH(PLACE_CONNECTIONS& connections, std::span<const PLACE_GROUP> groups);

    std::span<const XY> get_fixed_tiles() const { return m_fixed_tiles; }
    std::span<const NEIGHBOUR> neighbours_of(int node) const
    {
        return {m_neighbours.data() + m_starts[node], m_neighbours.data() + m_starts[node + 1]};
    }

    /// Times the design with the nodes on these tiles, and weighs the critical connections more. As `progress` goes
    /// from 0 to 1 the weight gathers on the worst paths.
    void reweigh(std::span<const XY> tiles, float progress);

private:
    struct EDGE {
        int from;
        int to;
        float wire_weight = 0;
        float timing_weight = 0;
    };
    /// A connection between two nodes.
    struct CROSSING {
        int connection;
        int edge;
    };

    std::vector<int> find_nodes(std::span<const PLACE_GROUP> groups);
    void add_edges(const std::vector<int>& node_of_cell);
    void set_local_delays(std::span<const PLACE_GROUP> groups, const std::vector<int>& node_of_cell);
    void list_neighbours();

    PLACE_CONNECTIONS& m_connections;
    int m_node_count = 0;
    std::vector<XY> m_fixed_tiles;
    std::vector<EDGE> m_edges;
    std::vector<CROSSING> m_crossings;
    std::vector<int> m_starts;
    std::vector<NEIGHBOUR> m_neighbours;
};
