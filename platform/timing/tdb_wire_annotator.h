#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"
#include "platform/timing/tdb_graph.h"

#include <unordered_set>

class CDB_CHIP_DB_ENTRY;

/// Keeps the delays of the interconnect edges: from the route where a connection is complete, estimated from the
/// distance where it is placed, and from a table before that.
class TDB_WIRE_ANNOTATOR {
public:
    TDB_WIRE_ANNOTATOR(TDB_GRAPH& graph, const CDB_CHIP_DB_ENTRY& chip) : m_graph(graph), m_chip(chip) {}

    // These note what may have changed. All but the last need the graph up to date.

    void mark_inputs(const CDB_ATOM_NODE& atom);
    void mark_fanout(const CDB_ATOM_NODE& atom);
    /// The connections that another atom's coming to, going from or changing at that place can complete or break.
    void mark_location(GID location);
    void mark_net(const CDB_ATOM_LOGICAL_PORT& driver);

    bool has_marked_nets() const { return !m_nets.empty(); }
    void annotate();

private:
    /// A digest of the elements from the root of a tree to a record, with their delays.
    using ROUTE_DIGEST = uint64_t;
    struct RECORD_STATE {
        ROUTE_DIGEST digest = 0;
        uint64_t walk = 0;
    };
    struct INPUT_STATE {
        std::optional<ROUTE_DIGEST> digest; ///< Of the route from which its delay was taken, if that is known.
        bool is_marked = false;
    };

    INPUT_STATE& state_of(const TDB_NODE& input);
    void mark(const TDB_NODE* input);
    void mark_rerouted_sinks(const CDB_ATOM_LOGICAL_PORT& driver);
    void digest_tree(RECORD_ID root);
    void mark_register_chains();
    void annotate_input(CDB_ATOM_ITERM& iterm);
    void annotate_register_tree(CDB_ATOM_ITERM& first);
    std::vector<PICOSECONDS> estimate_segments(const std::vector<CDB_ATOM_ITERM*>& ends) const;
    PICOSECONDS estimate(const CDB_ATOM_NODE& source, const CDB_ATOM_ITERM& sink) const;
    void set_delay(const CDB_ATOM_ITERM& iterm, PICOSECONDS slow_hot);

    TDB_GRAPH& m_graph;
    const CDB_CHIP_DB_ENTRY& m_chip;
    std::vector<const TDB_NODE*> m_marked;
    std::vector<INPUT_STATE> m_inputs;   ///< By node id.
    std::vector<RECORD_STATE> m_records; ///< By record id.
    std::unordered_set<CDB_ATOM_LOGICAL_PORT> m_nets;
    uint64_t m_walk = 0;
};
