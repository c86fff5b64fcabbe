#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VCM_STATE, int32_t,
           SYNTHESIZED = 0, // editor state for snapshots 0 to 5
           PLANNED = 1,     // editor state for snapshots 6 and 7
           PLACED = 2,      // editor state for snapshot 8
           ROUTED = 3,      // editor state for snapshot 9 and above
);
