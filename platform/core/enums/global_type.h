#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(GLOBAL_TYPE, int32_t,
           NOT_GLOBAL = 0,   // terminal gets an estimated interconnect delay
           GLOBAL_CLOCK = 1, // terminal counts as on a global clock
           NEVER_GLOBAL = 3, // also treated as not global
);
