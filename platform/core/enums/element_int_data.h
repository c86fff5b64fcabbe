#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ELEMENT_INT_DATA, int32_t,
           AVAILABLE_COUNT = 1,         // number of usable locations of the element
           FALLBACK_COUNT = 2,          // count used when data 1 is below 1
           FANOUT_LIMIT = 21,           // most routing fanouts an element kind may drive
           DSP_EXTRA_INPUT_STAGES = 24, // further register stages of DSP input 409
           ADDRESS_REGISTER_ROW = 52,   // the row that a DSP chain cannot cross
);
