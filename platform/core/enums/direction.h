#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(DIRECTION, int32_t,
           LEFT = 1,  // wire runs left; mux at x plus length
           RIGHT = 2, // wire runs right
           UP = 3,    // wire runs up
           DOWN = 4,  // wire runs down; mux at y plus length
           NONE = 0,  // not a wire
);
