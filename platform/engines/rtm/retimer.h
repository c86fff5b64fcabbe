#pragma once

#include "platform/core/enums/vcm_state.h"
#include "platform/netlist/cdb_atom_node.h"

class RTM_ENV;

/// Moves registers across the LUTs of the worst setup paths, in a design that is PLANNED or ROUTED and stays so.
/// Unless the worst slack of a failing pair of clocks improves and that of no other pair suffers, nothing changes.
/// The work is bounded whatever the size of the design. Answers the atoms that were made or changed.
std::vector<CDB_ATOM_NODE*> rtm_retime(RTM_ENV& env, VCM_STATE state);
