#pragma once

#include "platform/netlist/cdb_atom_node.h"

// Short ways to the terminals of a register, and the step from a logic element into the fabric.

/// Null when the register has none.
inline CDB_ATOM_ITERM* rtm_data_of(const CDB_ATOM_NODE* reg)
{
    return reg->get_input_term_by_type(INPUT_PORT::D);
}

inline CDB_ATOM_ITERM* rtm_clock_of(const CDB_ATOM_NODE* reg)
{
    return reg->get_input_term_by_type(INPUT_PORT::CLK);
}

inline bool rtm_powers_up_high(const CDB_ATOM_NODE* reg)
{
    return reg->get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH) != 0;
}

/// The atom that drives the input within its own netlist; null when there is none.
CDB_ATOM_NODE* rtm_driver_of(const CDB_ATOM_ITERM* iterm);
/// What the outputs of the atom drive within its own netlist.
std::vector<CDB_ATOM_ITERM*> rtm_fanout_of(const CDB_ATOM_NODE* atom);

/// Whether an enable or a clear can act on the register.
bool rtm_has_controls(const CDB_ATOM_NODE* reg);
bool rtm_is_lutram_data(const CDB_ATOM_ITERM* iterm);

/// Makes a register without controls an unplaced fabric register. Those power up low, so one that powered up high
/// stores the complement from then on. Its routes are the caller's to remove.
void rtm_move_into_fabric(CDB_ATOM_NODE* reg);
