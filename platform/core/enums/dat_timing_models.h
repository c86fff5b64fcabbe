#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

/// The corners that a timing request or a new timing model stands for, when no list names them.
NAMED_ENUM(DAT_TIMING_MODELS, int32_t,
           DEFAULT = 0,     // the default timing model: the slow corner that delays are stated at
           ALL_DEFAULT = 5, // every default corner, loaded as the timer first needs it
);
