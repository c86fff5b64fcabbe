#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/sta_rules.h"

#include <set>

class CDB_CHIP_DB_ENTRY;

/// Says what the engine must leave alone. Each reason is a phrase for the user, and empty when there is none.
class RTM_RESTRICTIONS {
public:
    explicit RTM_RESTRICTIONS(const CDB_CHIP_DB_ENTRY& chip);

    /// Why the register must keep its kind and its place.
    std::string_view against_touching(const CDB_ATOM_NODE* reg) const;
    /// The same, or why it must keep its name and its position in the logic. Asks the timer.
    std::string_view against_retiming(const CDB_ATOM_NODE* reg) const;
    /// Whether registers may move across the cell, and the cell be copied.
    bool may_cross(const CDB_ATOM_NODE* cell) const;

    /// Timing constraints hold by name, so they would not follow a register, and might catch a new one.
    bool is_named_in_constraints(const CDB_ATOM_NODE* atom) const { return !m_named.find(*atom).empty(); }

private:
    bool is_pinned(const CDB_ATOM_NODE* atom) const;
    /// A tap must find its source by name, and show it in the right cycle.
    bool is_observed(const CDB_ATOM_NODE* atom) const;

    const CDB_CHIP_DB_ENTRY& m_chip;
    SDC_NAME_INDEX m_named;
    std::set<std::string> m_tapped;
};
