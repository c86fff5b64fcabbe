#pragma once

#include <string>
#include <string_view>
#include <utility>

class CDB_ATOM_NETLIST;
class HDB_INSTANCE_NAME;

// Names for new nodes.

/// The parent path and the leaf.
std::pair<std::string_view, std::string_view> ftcl_eco_split_hier_name(std::string_view name);

/// The netlist that a node of this name belongs in; null when its parent path names nothing.
CDB_ATOM_NETLIST* ftcl_eco_get_netlist_for_name(std::string_view name);

/// A name within `netlist`. With a base, a name that is empty or taken gives way to "<base>_<number>"; without one, a
/// name that exists is used again. An empty `name` is completed for the caller.
HDB_INSTANCE_NAME* ftcl_eco_make_unique_name(std::string& name, std::string_view base, const CDB_ATOM_NETLIST& netlist);
