#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(TIMING_MODEL_KIND, int32_t,
           DEFAULT = 0,     // argument for creating the default timing model
           FAST = 1,        // default fast model
           ALL_DEFAULT = 5, // timing request for the default corners
           EARLY_LOAD = 6,  // corner set of the early load before transceiver deskew
);
