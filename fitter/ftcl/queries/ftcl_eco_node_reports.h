#pragma once

#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "platform/netlist/cdb_atom_node.h"

#include <map>
#include <span>

// What the connection reports and the port report have in common.

/// Posts an error when there is none, and the report then fails: a report of nothing is no answer.
const CDB_ATOM_NODE* ftcl_eco_find_reported_node(const std::string& name);

/// Implements the pending edits, so that their slacks are real. A failure only leaves them pending.
void ftcl_eco_legalize_for_slacks();

struct FTCL_ECO_TERMINAL_SLACKS {
    PICOSECONDS setup = TIME_UNSET;
    PICOSECONDS hold = TIME_UNSET;
};

FTCL_ECO_TERMINAL_SLACKS ftcl_eco_get_terminal_slacks(const CDB_ATOM_ITERM* iterm);
FTCL_ECO_TERMINAL_SLACKS ftcl_eco_get_terminal_slacks(const CDB_ATOM_OTERM* oterm);

/// Without its index.
template <class TERMINAL>
std::string ftcl_eco_displayed_port_name(const TERMINAL* terminal)
{
    return std::string(terminal->get_wysiwyg_port_name()) +
           (terminal->get_my_node()->is_box() ? " (Partition Port)" : "");
}

/// For all inputs or all outputs of a node, by slot. A name that several of them show is followed by the index.
template <class TERMINAL>
std::vector<std::string> ftcl_eco_distinct_port_names(std::span<TERMINAL* const> terminals)
{
    std::map<std::string, int> counts;
    for (const TERMINAL* terminal : terminals)
        ++counts[ftcl_eco_displayed_port_name(terminal)];
    std::vector<std::string> names;
    for (const TERMINAL* terminal : terminals) {
        names.push_back(ftcl_eco_displayed_port_name(terminal));
        if (counts[names.back()] > 1)
            names.back() += "[" + std::to_string(terminal->get_literal_index()) + "]";
    }
    return names;
}
