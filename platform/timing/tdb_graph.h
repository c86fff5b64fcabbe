#pragma once

#include "platform/core/ids.h"
#include "platform/timing/tdb_cell_model.h"

#include <deque>
#include <set>
#include <span>

/// The shape of the timing graph: nodes, edges, levels, loop cuts and the clock network. It follows the atoms that it
/// is told to look at.
///
/// Which edges are cut depends on the design alone, never on the edits that led to it. To keep that so, a design with a
/// combinational loop is levelled afresh after every change of its logic.
class TDB_GRAPH {
public:
    class LISTENER {
    public:
        virtual ~LISTENER() = default;
        /// It is about to leave the graph, has just joined it, or has another delay or sense.
        virtual void on_edge_changed(const TDB_EDGE& edge) = 0;
        virtual void on_level_raised(const TDB_NODE& node) = 0;
        virtual void on_clock_network_changed(const TDB_NODE& node) = 0;
    };

    /// Null silences the graph, for building it whole.
    void set_listener(LISTENER* listener) { m_listener = listener; }

    /// Makes the nodes, arcs and incoming connections of these atoms what the netlist says, and takes out those of
    /// removed atoms. Interconnect delays are left to the caller.
    void update_atoms(std::span<CDB_ATOM_NODE* const> atoms);
    /// Levels the whole graph and cuts its loops, if the updates so far call for that. Answers whether it did.
    bool levelize();

    TDB_NODE* find(const CDB_ATOM_ITERM* iterm) const;
    TDB_NODE* find(const CDB_ATOM_OTERM* oterm) const;
    std::span<TDB_NODE* const> nodes_of(const CDB_ATOM_NODE* atom, TDB_NODE::KIND kind) const;
    TDB_EDGE* find_edge_to(const CDB_ATOM_ITERM* iterm) const;
    bool is_connected_as_in_netlist(const CDB_ATOM_ITERM& iterm) const;

    size_t get_node_capacity() const { return m_nodes.size(); }
    /// A node of an atom that has since lost the terminal or keeper waits, out of the graph, for its return.
    bool is_in_use(const TDB_NODE& node) const;
    /// Those in use, in order of id.
    std::vector<TDB_NODE*> nodes();
    /// Those of the kind KEEPER, as `nodes` has them, at the cost of the atoms rather than of all nodes.
    std::vector<TDB_NODE*> keepers() const;
    std::vector<TDB_EDGE*> edges();
    /// The input ports that reach a clock input, in order of id.
    const std::set<ATOM_ID>& get_clock_ports() const { return m_clock_ports; }

    /// Does nothing while the edge is overridden.
    void set_delays(TDB_EDGE& edge, const TDB_DELAYS& delays);
    void override_delays(TDB_EDGE& edge, const TDB_DELAYS& delays);
    /// Answers whether there was one. The delays stay until they are set again.
    static bool drop_override(TDB_EDGE& edge);

private:
    /// Nodes are never given back: those beyond the counts wait for their terminal to return.
    struct ATOM_ENTRY {
        std::array<std::vector<TDB_NODE*>, 3> nodes;
        std::array<uint16_t, 3> counts{};
        std::vector<TDB_EDGE*> arcs;
    };

    void resize(CDB_ATOM_NODE& atom, TDB_NODE::KIND kind, size_t count);
    void update_cell(CDB_ATOM_NODE& atom);
    void update_arcs(const CDB_ATOM_NODE& atom, const TDB_CELL& cell);
    std::pair<TDB_NODE*, TDB_NODE*> ends_of(const CDB_ATOM_NODE& atom, const TDB_ARC& arc) const;
    void drop_stale_connections(const CDB_ATOM_NODE& atom);
    void add_connections(const CDB_ATOM_NODE& atom);

    TDB_EDGE& new_edge();
    void link(TDB_EDGE& edge, TDB_NODE& source, TDB_NODE& destination);
    void unlink(TDB_EDGE& edge);
    void set_sense(TDB_EDGE& edge, bool is_inverting);
    void notify(const TDB_EDGE& edge) const;

    void raise_levels(const TDB_EDGE& edge);
    void level_cone(TDB_NODE& root);
    void tell_of_new_loops();
    void update_clock_network(TDB_NODE& start);

    std::deque<TDB_NODE> m_nodes;
    std::deque<TDB_EDGE> m_edges;
    std::vector<TDB_EDGE*> m_free_edges;
    std::vector<TDB_EDGE*> m_edge_into; ///< By the id of an input node, once it has been driven.
    std::vector<ATOM_ENTRY> m_atoms;    ///< By atom id.
    std::set<ATOM_ID> m_clock_ports;
    TDB_CELL m_cell;
    LISTENER* m_listener = nullptr;
    bool m_needs_levelling = true;
    bool m_has_loops = false;
};
