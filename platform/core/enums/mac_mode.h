#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(MAC_MODE, int32_t,
           NOT_MERGEABLE = -1,           // atom cannot be merged
           M9X9 = 0,                     // dump label 9x9
           M18X18_COMPACT = 1,           // dump label 18x18 Compact
           CDB_MAC_MODE_M18X18_FULL = 2, // independent 18x18 multipliers; the only mergeable mode
           M18X18_PARTIAL = 3,           // dump label 18x18 Partial
           M18X18_SYSTOLIC = 4,          // mode whose scan chain passes through like mode 9
           M27X27 = 9,                   // one wide multiplier; coefficient select is duplicated
           FOUR_MULTIPLIERS = 34,        // ten data inputs; highest mode number
);
