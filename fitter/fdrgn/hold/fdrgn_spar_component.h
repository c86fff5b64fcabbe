#pragma once

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/forest.h"
#include "platform/core/picoseconds.h"

#include <array>
#include <unordered_map>

class CDB_ATOM_ITERM;
class TDB_NODE;

/// Indexes the pairs of an edge.
enum SLACK_SIDE : uint8_t { SETUP_SIDE, HOLD_SIDE };

inline std::string_view side_name(SLACK_SIDE side)
{
    return side == HOLD_SIDE ? "hold" : "setup";
}

struct SLACK_ALLOC_EDGE {
    /// Null for a timing edge that is no arc.
    CDB_ATOM_ITERM* iterm = nullptr;
    int source = QGL_INVALID_ID;
    int destination = QGL_INVALID_ID;
    /// The arc keeps its route.
    bool is_filtered = false;
    /// Its budget for that side is settled already.
    std::array<bool, 2> is_locked{};
    /// Of a failing edge: each failing path before it, or each after it, has another edge that is adjustable.
    std::array<bool, 2> is_covered{};
    std::array<PICOSECONDS, 2> initial{TIME_UNSET, TIME_UNSET};
    /// What the slack would be if every edge changed by its delta.
    std::array<PICOSECONDS, 2> current{TIME_UNSET, TIME_UNSET};
    /// The slack that this edge is to gain: the negative of what it has been allocated.
    std::array<PICOSECONDS, 2> delta{};

    bool is_adjustable(SLACK_SIDE side) const { return iterm && !is_filtered && !is_locked[side]; }
    bool fails(SLACK_SIDE side) const { return current[side] < 0; }
};

struct SLACK_ALLOC_NODE {
    const TDB_NODE* timing_node = nullptr;
    bool is_keeper = false;
    std::vector<int> in_edges;
    std::vector<int> out_edges;
};

/// Arcs that share paths or wires, with the part of the timing graph that lies between them. Nodes and edges are
/// numbered in order of creation.
class SLACK_ALLOC_COMPONENT {
public:
    SLACK_ALLOC_COMPONENT(uint32_t id, bool is_traced) : m_id(id), m_is_traced(is_traced) {}

    uint32_t get_id() const { return m_id; }

    int add_node(const TDB_NODE* timing_node, bool is_keeper);
    int add_edge(const SLACK_ALLOC_EDGE& edge);
    /// Once the graph is complete. False when it has a cycle.
    bool sort_topologically();

    int node_count() const { return static_cast<int>(m_nodes.size()); }
    int edge_count() const { return static_cast<int>(m_edges.size()); }
    size_t arc_count() const { return m_edge_of_iterm.size(); }
    const SLACK_ALLOC_NODE& node(int id) const { return m_nodes[static_cast<size_t>(id)]; }
    SLACK_ALLOC_EDGE& edge(int id) { return m_edges[static_cast<size_t>(id)]; }
    const SLACK_ALLOC_EDGE& edge(int id) const { return m_edges[static_cast<size_t>(id)]; }
    /// The edges that have an input, in order of id.
    const std::vector<int>& arc_edges() const { return m_arc_edges; }
    /// QGL_INVALID_ID when it has none.
    int component_edge_of_iterm(const CDB_ATOM_ITERM* iterm) const;

    /// Makes the current slacks follow the deltas.
    void update_current_slacks(SLACK_SIDE side);
    /// Makes the covered flags of the failing edges follow the current slacks and the filters.
    void update_coverage(SLACK_SIDE side);

    bool is_traced() const { return m_is_traced; }
    void trace(std::string_view format, const auto&... arguments) const
    {
        if (m_is_traced)
            fdrgn_debug_print(format, arguments...);
    }

private:
    /// The edges on one side of a node, and the end of such an edge that lies away from the node.
    struct DIRECTION {
        std::vector<int> SLACK_ALLOC_NODE::*edges;
        int SLACK_ALLOC_EDGE::*far_end;
    };
    static constexpr DIRECTION UPSTREAM{&SLACK_ALLOC_NODE::in_edges, &SLACK_ALLOC_EDGE::source};
    static constexpr DIRECTION DOWNSTREAM{&SLACK_ALLOC_NODE::out_edges, &SLACK_ALLOC_EDGE::destination};

    PICOSECONDS shift_at(int id, SLACK_SIDE side, DIRECTION direction, const std::vector<PICOSECONDS>& shifts) const;
    bool is_covered_at(int id, SLACK_SIDE side, DIRECTION direction, const std::vector<bool>& covered) const;

    uint32_t m_id;
    bool m_is_traced;
    std::vector<SLACK_ALLOC_NODE> m_nodes;
    std::vector<SLACK_ALLOC_EDGE> m_edges;
    std::vector<int> m_arc_edges;
    std::unordered_map<const CDB_ATOM_ITERM*, int> m_edge_of_iterm;
    /// Without the keepers: paths end there, so nothing is passed on through one.
    std::vector<int> m_order;
    /// By node, kept only to spare the allocation in each round.
    std::vector<PICOSECONDS> m_upstream_shifts;
    std::vector<PICOSECONDS> m_downstream_shifts;
};
