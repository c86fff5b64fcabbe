#pragma once

#include "platform/netlist/cdb_atom_node.h"

class RTM_ENV;

/// Gives every unplaced fabric register of a routed design a site and a routed clock, and appends the copies that this
/// took. A register stays on the present route if it can, if need be as one copy for each branch.
bool rtm_repopulate(RTM_ENV& env, std::vector<CDB_ATOM_NODE*>& copies);
