#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(TIMING_EDGE_FLAG_BIT, int32_t,
           CUT = 0,                   // edge is not followed
           NO_PARASITIC_HOLD_FIX = 1, // edge is left out of parasitic hold fixing
           CLOCK_PATH = 16,           // edge is left out of all hold repair
           DATA_PATH_A = 19,          // edge lies on an analysed data path
           DATA_PATH_B = 20,          // always tested together with bit 19
           LOOP_CUT = 29,             // edge is not followed (inferred: breaks a loop)
);
