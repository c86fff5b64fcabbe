#pragma once

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "platform/routing/cdb_re_routing.h"

// How an edit finds what it works on. A refusal is a debug line.

CDB_ATOM_NODE* ftcl_eco_node_operand(const std::string& name);
/// Null for a read-only node too.
CDB_ATOM_NODE* ftcl_eco_modifiable_node_operand(const std::string& name);
/// A miss is also an error for the user.
CDB_ATOM_ITERM* ftcl_eco_iterm_operand(const std::string& name);

/// Whether the netlist that holds the route to this input may be changed: the outermost that the signal passes.
bool ftcl_eco_is_routing_modifiable(const CDB_ATOM_ITERM* iterm);

CDB_RE_ROUTING& ftcl_eco_get_routing();
