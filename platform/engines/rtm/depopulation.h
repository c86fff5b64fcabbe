#pragma once

#include "platform/netlist/cdb_atom_node.h"

class RTM_ENV;

/// The unplaced registers of logic elements that could all live in the fabric at once, in netlist order.
std::vector<CDB_ATOM_NODE*> rtm_find_depopulation_candidates(const RTM_ENV& env);

/// Makes each an unplaced fabric register, unless it is a fabric register already. False, with an error message for
/// each, if there are some that the fabric cannot hold.
bool rtm_depopulate(const RTM_ENV& env, const std::vector<CDB_ATOM_NODE*>& registers);
