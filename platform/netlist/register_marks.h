#pragma once

#include "platform/netlist/cdb_atom_node.h"

// The metadata by which the fitter's passes tell each other what a register is for.

/// The register must stay where it is in the logic and, once it has a fabric site, on that site.
namespace RETIMER_NO_TOUCH {
inline constexpr std::string_view KEY = "RETIMER_NO_TOUCH";
inline constexpr const char* LOCKED = "LOCKED";
} // namespace RETIMER_NO_TOUCH

/// The register is the core's end of a transfer from or to the periphery.
namespace P2C_HIPI {
inline constexpr std::string_view KEY = "P2C_HIPI";
inline constexpr const char* P2C = "P2C";
inline constexpr const char* C2P = "C2P";
/// Still in a logic element, and waiting to become UIB_ESRAM_C2P.
inline constexpr const char* UIB_ESRAM_C2P_ORIG = "UIB_ESRAM_C2P_ORIG";
inline constexpr const char* UIB_ESRAM_C2P = "UIB_ESRAM_C2P";
} // namespace P2C_HIPI

inline bool is_retimer_locked(const CDB_ATOM_NODE* atom)
{
    return atom->get_metadata(RETIMER_NO_TOUCH::KEY) == RETIMER_NO_TOUCH::LOCKED;
}

inline void set_retimer_locked(CDB_ATOM_NODE* atom, bool locked = true)
{
    atom->set_metadata(RETIMER_NO_TOUCH::KEY, locked ? RETIMER_NO_TOUCH::LOCKED : "");
}

inline bool is_transfer_register(const CDB_ATOM_NODE* atom)
{
    return !atom->get_metadata(P2C_HIPI::KEY).empty();
}
