#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(PATH_ANALYSIS, int32_t,
           LONG_PATH = 1,           // setup analysis
           SHORT_PATH = 2,          // hold analysis
           LONG_AND_SHORT_PATH = 3, // setup and hold analysis
);
