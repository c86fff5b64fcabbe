#pragma once

#include <string>
#include <string_view>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;

// From the texts that users type to atoms and terminals, and back. A lookup that fails answers null and posts nothing.
// The index behind them follows the design by itself, through edits, undo and changes made outside the editor.

/// Drops the index; the next lookup builds it anew.
void ftcl_eco_name_lookup_rebuild();

HDB_INSTANCE_NAME* ftcl_eco_find_instance_name(std::string_view text);
/// Of the atoms that share a name, a cell comes before a port.
CDB_ATOM_NODE* ftcl_eco_lookup_node(const HDB_INSTANCE_NAME* name);
CDB_ATOM_OTERM* ftcl_eco_lookup_oterm(const HDB_INSTANCE_NAME* name);

/// An instance path, or an atom id when the text names no instance.
CDB_ATOM_NODE* ftcl_eco_get_node_by_name(std::string_view text);
/// As above, but an output pin comes before the cell that it shares its name with.
CDB_ATOM_NODE* ftcl_eco_get_pin_or_node_by_name(std::string_view text);
/// The name of a signal. Anything from the first slash on is ignored, so that printed names read back.
CDB_ATOM_OTERM* ftcl_eco_get_oterm_by_name(std::string_view text);
/// "node:PORT[index]" or "node/PORT[index]". A bare node stands for a register's D, else for the node's only input.
/// Where a cell has no such input, the output pin that shares its name is tried.
CDB_ATOM_ITERM* get_iterm_by_name(std::string_view text);
CDB_ATOM_ITERM* ftcl_eco_get_iterm_of_node(std::string_view node_text, std::string_view port_text);

/// As `get_iterm_by_name`, but "" and "-" mean the input last edited, and a miss is an error unless `quiet`.
CDB_ATOM_ITERM* ftcl_eco_find_iterm(std::string_view text, bool quiet);

struct FTCL_ECO_PORT_TEXT {
    std::string_view name;
    int index = 0; ///< -1 for one that no port can have.
};

/// Splits "PORT" or "PORT[index]".
FTCL_ECO_PORT_TEXT ftcl_eco_split_port_text(std::string_view text);

/// "The closest node is q[3]", for a name that no node has; empty where no node has a name near it.
std::string ftcl_eco_closest_node_phrase(std::string_view text);
/// "Its inputs are DATAA, DATAB", or that it has none.
std::string ftcl_eco_inputs_phrase(const CDB_ATOM_NODE& node);

/// "path/PORT[index]"; "nullptr" for null.
std::string ftcl_eco_iterm_name(const CDB_ATOM_ITERM* iterm);
std::string ftcl_eco_oterm_name(const CDB_ATOM_OTERM* oterm);
