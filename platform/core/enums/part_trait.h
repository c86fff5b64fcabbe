#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(PART_TRAIT, int32_t,
           HAS_VID_CORNERS = 32,    // part has timing corners at VID voltages
           THREE_PULSE_WIDTHS = 42, // the three pulse levels are distinct
           PGD = 50,                // part on which post-route physical synthesis is skipped
);
