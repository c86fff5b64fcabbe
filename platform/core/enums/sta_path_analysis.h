#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

/// The checks that the analysis makes at one of its corners.
NAMED_ENUM(STA_DO_LONG_OR_SHORT_PATH_ANALYSIS, int32_t,
           LONG_PATHS = 1,  // setup and recovery
           SHORT_PATHS = 2, // hold and removal
           BOTH = 3);

constexpr bool sta_does_long_paths(STA_DO_LONG_OR_SHORT_PATH_ANALYSIS kind)
{
    return (static_cast<int32_t>(kind) & static_cast<int32_t>(STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::LONG_PATHS)) != 0;
}

constexpr bool sta_does_short_paths(STA_DO_LONG_OR_SHORT_PATH_ANALYSIS kind)
{
    return (static_cast<int32_t>(kind) & static_cast<int32_t>(STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::SHORT_PATHS)) != 0;
}
