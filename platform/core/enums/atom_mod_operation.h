#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_MOD_OPERATION, int32_t,
           DELETE_OR_MERGE = 39, // asked before deleting a dangling cell
           LCELL_TO_LM = 40,     // passed with 0 before the LCELL-to-LM conversion
           DUPLICATE = 41,       // asked before duplicating a register
           RESYNTHESIZE = 42,    // rule-check operation asked per output before remapping
);
