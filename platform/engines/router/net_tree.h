#pragma once

#include "platform/engines/router/workspace.h"

#include <span>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_RE_ROUTING_MODIFIER;

/// A way from a node of a tree to a new element.
struct ROUTE_PATH {
    int start = -1;
    std::vector<GID> elements; ///< Those after `start`.
    PICOSECONDS delay = 0;     ///< From the beginning of the segment.

    bool found() const { return start >= 0; }
};

/// The route of one net while it is negotiated: what the chip routing holds of it, which stays, and the new branches.
/// Parents come before their children.
class ROUTE_TREE {
public:
    static constexpr int NONE = -1;
    static constexpr int DRIVER_PIN = 0;

    struct NODE {
        GID element = GID::NONE; ///< NONE once it has been ripped up.
        int32_t parent = NONE;
        RECORD_ID record = RECORD_ID::NONE; ///< NONE on a new branch.
        PICOSECONDS delay = 0;              ///< From the beginning of the segment to its output.
        /// The route register whose output the children carry; null for the driver's. Only that one's sinks may branch
        /// off here.
        const CDB_ATOM_NODE* source = nullptr;
        int32_t children = 0; ///< Sinks too.

        bool is_new() const { return record == RECORD_ID::NONE && element != GID::NONE; }
    };

    ROUTE_TREE(ROUTE_WORKSPACE& workspace, const CDB_ATOM_OTERM* driver);
    /// Takes over from the chip routing all that the driver reaches, or else only the ways to some elements.
    void load();
    void load_ways_to(std::span<const GID> elements);

    /// Makes this the tree that `find` works for, until another is activated. Renumbers the nodes.
    void activate();
    int find(GID element) const { return find(element, (*m_workspace)[element]); }
    int find(GID element, const ROUTE_CELL& cell) const
    {
        return static_cast<size_t>(cell.node) < m_nodes.size() && (*this)[cell.node].element == element ? cell.node
                                                                                                        : NONE;
    }

    std::span<const NODE> nodes() const { return m_nodes; }
    int size() const { return static_cast<int>(m_nodes.size()); }
    const NODE& operator[](int node) const { return m_nodes[static_cast<size_t>(node)]; }
    bool is_register(int node) const { return node != DRIVER_PIN && (*this)[node].source != above(node).source; }
    /// The delay of its segment at the output of a node, once that has one more child.
    PICOSECONDS departure(int node) const;
    /// Whether the fanout limit lets the node drive that element too.
    bool can_drive(int node, GID element) const;

    /// Returns the node of its last element.
    int add(const ROUTE_PATH& path);
    /// For a node without children.
    void set_register(int node, const CDB_ATOM_NODE* route_register) { at(node).source = route_register; }
    void add_sinks(int pin, size_t count) { at(pin).children += static_cast<int32_t>(count); }
    /// Also prunes.
    void remove_sinks(int pin, size_t count);
    /// Rips up the node if it is new and leads nowhere, and so on upwards.
    void prune(int node);
    /// Adding and pruning change the load, and with it the delay of nodes that were there before.
    void update_delays();

    /// Adds the new branches to the chip routing.
    void write(CDB_RE_ROUTING_MODIFIER& modifier);

private:
    NODE& at(int node) { return m_nodes[static_cast<size_t>(node)]; }
    const NODE& above(int node) const { return (*this)[(*this)[node].parent]; }
    int load_node(int parent, RECORD_ID record);

    ROUTE_WORKSPACE* m_workspace;
    const CDB_ATOM_OTERM* m_driver;
    std::vector<NODE> m_nodes;
    bool m_has_gaps = false;
};
