#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(VPR_RUN_MODE, int32_t,
           POST_PLACE = 4,     // post-place operation
           FIXUP = 8,          // place fix-up with synthesis, or post-route fix-up iteration
           BLE_SYNTHESIS = 16, // step-by-step synthesis driver
           ROUTE = 32,         // route, route fix-up and finalize
           PLACE = 64,         // placement
);
