#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_MODE, int32_t,
           NONE = 0,                 // mode passed for a node that is no register
           DEFAULT_IMPL = 1,         // block implementation of RAM and DSP blocks
           LCELL_NORMAL = 9,         // creation code given with a new logic cell
           ALE_FF = 392,             // register inside a logic element; of a block: plain LAB
           MLAB = 393,               // block implementation of a logic block that holds LUT RAM
           DEV_PHYS_IMPL_HIPI = 401, // register in a routing-fabric location
);
