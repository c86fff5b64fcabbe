#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"

#include <utility>
#include <vector>

class CDB_ATOM_NODE;
class RR_NETLIST_DIFF;

/// What applying a difference did to the fitted netlist.
struct RR_NETLIST_PATCH {
    /// Each new cell that takes the place of another, with that one.
    std::vector<std::pair<CDB_ATOM_NODE*, const CDB_ATOM_NODE*>> replacements;
    /// Out of the netlist, but with their locations and routes.
    std::vector<CDB_ATOM_NODE*> deleted_atoms;
    /// The inputs of core cells that have a new driver.
    std::vector<CDB_ATOM_LOGICAL_PORT> reconnected_iterms;
};

/// Makes the new cells, unplaced, rewires, and sweeps away what nothing needs any more. The fabric registers on changed
/// connections lose their sites. The routing is left as it is. The difference must have nothing unsupported.
RR_NETLIST_PATCH rr_apply_netlist_diff(const RR_NETLIST_DIFF& diff);
