#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(INVOKE_MODE, int32_t,
           ESTIMATED_DELAYS = 2, // before routing
           ROUTED_DELAYS = 3,    // after routing
);
