#pragma once

#include "platform/core/ids.h"

#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_RE_ROUTING;

/// An unplaced, unconnected pulse generator. Never null.
CDB_ATOM_NODE* ftcl_eco_create_clk_pulse(CDB_ATOM_NETLIST& netlist, std::string name);

/// The site of the nearest pulse generator that the route to this input passes; NONE when it passes none.
GID ftcl_eco_find_clk_pulse_gid(const CDB_ATOM_ITERM* iterm, const CDB_RE_ROUTING& routing);
