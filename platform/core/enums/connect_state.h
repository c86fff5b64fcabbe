#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(CONNECT_STATE, int32_t,
           VCC = 1,         // state of a cut LUT input
           GND = 2,         // disconnected terminal is tied to ground
           UNCONNECTED = 0, // neither driven nor tied
);
