#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(FAMILY, int32_t,
           NONE = 0,                // no project open or no family assigned
           VH_15 = 15,              // VH family, no fabric registers
           QZ = 28,                 // fabric registers with hold delay chains
           KR = 48,                 // fabric registers with time borrowing; the default
           VH_50 = 50,              // VH family, no fabric registers
           DELAY_CHAIN_RANGES = 72, // family value always passed when asking delay-chain ranges
);
