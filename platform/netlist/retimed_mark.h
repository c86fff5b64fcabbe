#pragma once

#include "platform/netlist/cdb_atom_node.h"

// Retiming keeps the signal of every cell that it leaves, but for the LUTs that registers have crossed: those run early
// or late, so their names no longer tell what they carry.

inline constexpr std::string_view RETIMED_KEY = "RETIMED";

inline bool is_retimed(const CDB_ATOM_NODE* lut)
{
    return !lut->get_metadata(RETIMED_KEY).empty();
}

inline void mark_retimed(CDB_ATOM_NODE* lut)
{
    lut->set_metadata(RETIMED_KEY, "1");
}
