#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_BIT, int32_t,
           OUTPUT_PORT = 5,                  // port atom is an output port
           FLAGGED_FOR_REMOVAL = 10,         // bit number (mask 0x400): taken out by remove_flagged_nodes
           VIRTUAL_IO = 41,                  // atom is a virtual I/O
           DEDICATED_TRANSFER_REGISTER = 42, // set on registers chosen for a periphery transfer
           EXTENDED_LUT = 44,                // bit number: LUT is in extended mode
           EXEMPT_FROM_USER_LOCK = 46,       // register does not count as user-locked
);
