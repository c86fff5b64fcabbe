#pragma once

#include <optional>
#include <string>
#include <string_view>

class ATCL_ARGS;
class CDB_ATOM_NODE;

// What the placement subcommands ask of their words and their node. Those that take the node's name as it was typed
// tell the user of a refusal.

/// A LUT, a logic module, or a register of a logic element or of the fabric.
bool ftcl_eco_is_lcell_or_supported_ff(const CDB_ATOM_NODE* node);
/// Whether no modified node but this one waits for a place, so that moving it can be legalized.
bool ftcl_eco_others_are_placed(const CDB_ATOM_NODE* node);

/// Whether that word of the call is the integer 1.
bool ftcl_eco_flag_arg(const ATCL_ARGS& args, int number);
/// `fallback` for the empty word; none, with an error, for one that is no number.
std::optional<int> ftcl_eco_read_count(const std::string& word, std::string_view meaning, int fallback);

CDB_ATOM_NODE* ftcl_eco_require_node(const std::string& name);
/// Always false.
bool ftcl_eco_refuse_node_kind(const std::string& name);
/// A register must have a clock. `action` is what the message says cannot be done.
bool ftcl_eco_require_clock(const CDB_ATOM_NODE* node, const std::string& name, std::string_view action);
/// It has its clock, and drives no clock network.
bool ftcl_eco_require_movable(const CDB_ATOM_NODE* node, const std::string& name);

/// Frees the node of its location constraints. No undo brings them back.
void ftcl_eco_clear_constraints(const CDB_ATOM_NODE* node);
/// What the force option does.
void ftcl_eco_force_placement(const CDB_ATOM_NODE* node, const std::string& name);
