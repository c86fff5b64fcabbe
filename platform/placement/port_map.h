#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"

#include <map>
#include <vector>

class CDB_ATOM_NETLIST;

/// The maps that `U2B2_PORT_MAP_DB::get` answers.
enum class U2B2_PORT_MAP_TYPE {
    ROUTING_PORTS = 1, ///< The pins of the routing graph that serve a terminal.
};

/// Which pin of the routing graph serves a terminal.
///
/// Nothing is stored: the answer follows from the current placement. In a LAB it depends only on the atoms of the
/// terminal's own logic element, so an edit can move the pins of its neighbours there and of no others. Terminals that
/// take one signal may share a pin; two signals never do in a legal block.
class U2B2_PORT_MAP_DB {
public:
    /// NONE for a terminal of an unplaced atom or a port, for an input that is not driven or is fed inside its block,
    /// and for the data input and output of a route register.
    static GID get_pin(const CDB_ATOM_ITERM* iterm);
    static GID get_pin(const CDB_ATOM_OTERM* oterm);
    /// The map of a terminal of the netlist, by value: for ROUTING_PORTS its pin, if it has one. Empty for a terminal
    /// that the netlist does not have.
    static std::vector<GID> get(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_LOGICAL_PORT& port,
                                U2B2_PORT_MAP_TYPE type);

    /// Whether a link inside the block feeds it: a LUT to a register of its half, a carry to the next place, a LAB's
    /// fabric register to its half, an I/O register to or from its buffer.
    static bool is_fed_internally(const CDB_ATOM_ITERM* iterm);

    /// The one exception: a black-boxed partition hides neighbours and cuts inputs, so it tells which pins its inputs
    /// have. They hold until `reset`.
    static void merge(const std::map<CDB_ATOM_LOGICAL_PORT, GID>& pins);
    static void reset();
    static bool has_given_pins();
};
