#pragma once

#include "fitter/ftcl/eco/ftcl_eco_state.h"

#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

/// Whether the placed nodes of one logic element make a legal one.
bool ftcl_eco_check_ale_legality(const std::vector<CDB_ATOM_NODE*>& nodes);

/// Warns of modified nodes that are unconnected. Posts errors, and answers false, for those that are unplaced.
bool ftcl_eco_check_modified_nodes(bool pipeline_registers_may_be_unplaced);

/// Whether a node holds logic or memory of the design, as the pins, pads and buffers around it do not.
bool ftcl_eco_is_cell(const CDB_ATOM_NODE& node);

FTCL_ECO_ESSENTIALS ftcl_eco_find_essentials(const CDB_ATOM_NETLIST& netlist);
