#pragma once

#include "platform/netlist/cdb_atom_netlist.h"

#include <map>
#include <unordered_set>

// What keep sets are built from. Nothing here changes a netlist.

class QHD_PARTITION;

/// For membership only: walk the netlist wherever order matters.
using BBIC_ATOM_SET = std::unordered_set<const CDB_ATOM_NODE*>;
/// It must have an entry for every netlist that a walk can reach.
using BBIC_ATOM_SETS = std::map<const CDB_ATOM_NETLIST*, BBIC_ATOM_SET>;

// The strategies for the first step, from keeping the least to keeping the most.

void bbic_keep_ports_only(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep);
void fdrgn_get_all_nodes_to_boundary_nodes(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep);
void fdrgn_get_all_nodes_to_boundary_registers(const CDB_ATOM_NETLIST& netlist, BBIC_ATOM_SET& keep,
                                               BBIC_ATOM_SET& forward_boundary, BBIC_ATOM_SET& backward_boundary);

// A walk keeps `start` and all that it reaches, up to and including boundary atoms, and stops at what is kept already.
// It answers how many atoms it passed through. Only backward walks follow global inputs.

int bbic_walk_forward(const CDB_ATOM_NODE* start, BBIC_ATOM_SET& keep, BBIC_ATOM_SET& boundary);
int bbic_walk_backward(const CDB_ATOM_NODE* start, BBIC_ATOM_SET& keep, BBIC_ATOM_SET& boundary);
int bbic_walk_forward_hier(const CDB_ATOM_NODE* start, BBIC_ATOM_SETS& keep, BBIC_ATOM_SETS& boundary);
int bbic_walk_backward_hier(const CDB_ATOM_NODE* start, BBIC_ATOM_SETS& keep, BBIC_ATOM_SETS& boundary);

/// A register that is not bypassed, a memory or a DSP block.
bool bbic_is_boundary_atom(const CDB_ATOM_NODE* atom);
/// Whether the logic behind a port may be hidden because nothing recompiled lies on its other side.
bool bbic_hides_input_port(const CDB_ATOM_NODE* port);
bool bbic_hides_output_port(const CDB_ATOM_NODE* port);
bool bbic_is_borrowing_register(const CDB_ATOM_NODE* atom);
bool bbic_is_output_io_register(const CDB_ATOM_NODE* atom);
bool bbic_is_lut_driving_global(const CDB_ATOM_NODE* atom);
/// Whether atoms need not be kept merely for having a global input.
bool bbic_skip_global_keep(const QHD_PARTITION& partition);

// These answer whether they added an atom.

bool bbic_keep_one_fanout(const CDB_ATOM_OTERM* oterm, BBIC_ATOM_SET& keep);
bool bbic_keep_chain_backward(BBIC_ATOM_SET& keep, const CDB_ATOM_NODE* atom);
bool bbic_keep_chain_forward(BBIC_ATOM_SET& keep, const CDB_ATOM_NODE* atom);
