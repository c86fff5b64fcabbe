#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(MSG_POST_TYPE, int32_t,
           ERROR = 0,   // error message
           INFO = 1,    // information message
           WARNING = 2, // warning message
);
