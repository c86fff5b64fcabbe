#pragma once

#include "platform/core/enums/timing_edge_flag_bit.h"
#include "platform/core/enums/timing_node_flag_bit.h"
#include "platform/device/fdi_timing_model.h"

#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class TDB_NODE;

// Nodes and edges show the design as it was at the last call of their TDB_NETLIST. A terminal keeps its node, and an
// input its interconnect edge, across every edit and undo; only replacing the design ends them.

using TDB_DELAYS = PER_CORNER<PICOSECONDS>;

class TDB_EDGE {
public:
    enum class KIND : uint8_t {
        INTERCONNECT, ///< From an output to an input that it drives.
        CELL,         ///< From an input to an output of the same atom.
        LAUNCH,       ///< From a keeper to an output.
        CAPTURE,      ///< From a data or control input to its keeper. Its delay is the setup time.
        ASYNC,        ///< From an asynchronous clear to its keeper. Its delay is the recovery time.
        CLOCK,        ///< From a clock input to its keeper.
    };

    int get_id() const { return m_id; }
    KIND get_kind() const { return m_kind; }
    TDB_NODE* get_src_node() const { return m_source; }
    TDB_NODE* get_dst_node() const { return m_destination; }
    /// Null unless it is an interconnect edge.
    CDB_ATOM_ITERM* get_iterm() const;

    PICOSECONDS get_delay(TDB_CORNER corner) const { return m_delays[index_of(corner)]; }
    /// One for each corner.
    const TDB_DELAYS& get_4_delays() const { return m_delays; }

    /// Taken out of the analysis to break a combinational loop.
    bool is_cut() const { return m_is_cut; }
    /// A clock passes over it on its way to a register.
    bool is_clock_path() const;
    bool is_check() const { return m_kind == KIND::CAPTURE || m_kind == KIND::ASYNC; }
    /// A signal crosses it without waiting for a clock.
    bool is_combinational() const { return m_kind <= KIND::CELL && !m_is_cut; }
    bool is_inverting() const { return m_is_inverting; }
    bool test_flag(TIMING_EDGE_FLAG_BIT bit) const;

private:
    friend class TDB_GRAPH;
    friend class TDB_NODE;

    TDB_NODE* m_source = nullptr; ///< Null while the edge is not in the graph.
    TDB_NODE* m_destination = nullptr;
    TDB_EDGE* m_next_fanin = nullptr;
    TDB_EDGE* m_next_fanout = nullptr;
    TDB_EDGE* m_previous_fanout = nullptr;
    TDB_DELAYS m_delays{};
    int m_id = 0;
    KIND m_kind = KIND::INTERCONNECT;
    bool m_is_cut = false;
    bool m_is_inverting = false;
    bool m_is_overridden = false;
};

/// The edges on one side of a node.
template <TDB_EDGE* TDB_EDGE::*NEXT>
struct TDB_EDGE_GROUP {
    TDB_EDGE* edge;

    TDB_EDGE_GROUP begin() const { return *this; }
    TDB_EDGE_GROUP end() const { return {nullptr}; }
    bool empty() const { return !edge; }
    TDB_EDGE* operator*() const { return edge; }
    void operator++() { edge = edge->*NEXT; }
    bool operator==(const TDB_EDGE_GROUP&) const = default;
};

/// An input, an output, or a keeper: the register or port at which paths start and end.
class TDB_NODE {
public:
    using TDB_FANIN_EDGE_GROUP = TDB_EDGE_GROUP<&TDB_EDGE::m_next_fanin>;
    using TDB_FANOUT_EDGE_GROUP = TDB_EDGE_GROUP<&TDB_EDGE::m_next_fanout>;

    enum class KIND : uint8_t { INPUT, OUTPUT, KEEPER };

    int get_id() const { return m_id; }
    KIND get_kind() const { return m_kind; }
    bool is_keeper() const { return m_kind == KIND::KEEPER; }
    bool test_flag(TIMING_NODE_FLAG_BIT bit) const;

    CDB_ATOM_NODE* get_atom() const { return m_atom; }
    /// Null for the other kinds.
    CDB_ATOM_ITERM* get_iterm() const;
    CDB_ATOM_OTERM* get_oterm() const;
    /// Its position among the atom's inputs, outputs or keepers.
    int get_slot() const { return m_slot; }
    /// The atom's name; for a terminal, with the port's after a bar.
    std::string get_string_name() const;

    /// All but the clock edge of a keeper. An input has one at most.
    TDB_FANIN_EDGE_GROUP fanin() const { return {get_clock_edge() ? m_fanin->m_next_fanin : m_fanin}; }
    TDB_FANOUT_EDGE_GROUP fanout() const { return {m_fanout}; }
    /// Null unless it is a keeper with a clock input.
    TDB_EDGE* get_clock_edge() const { return m_fanin && m_fanin->m_kind == TDB_EDGE::KIND::CLOCK ? m_fanin : nullptr; }

    /// Rises along every combinational edge.
    int get_level() const { return m_level; }
    /// It is a clock input, or reaches one without passing a keeper.
    bool feeds_clock() const { return m_feeds_clock; }

private:
    friend class TDB_GRAPH;

    CDB_ATOM_NODE* m_atom = nullptr;
    TDB_EDGE* m_fanin = nullptr;
    TDB_EDGE* m_fanout = nullptr;
    int m_id = 0;
    int m_level = 0;
    uint16_t m_slot = 0;
    KIND m_kind = KIND::INPUT;
    bool m_feeds_clock = false;
};
