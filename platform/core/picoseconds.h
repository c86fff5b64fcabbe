#pragma once

#include <cstdint>
#include <limits>

/// All delays and slacks are whole picoseconds.
using PICOSECONDS = int32_t;

/// No value yet, or no bound: what a minimum over nothing gives.
constexpr PICOSECONDS TIME_UNSET = std::numeric_limits<PICOSECONDS>::max();

/// The slack of something on which no requirement rests.
constexpr PICOSECONDS TIME_NO_REQUIREMENT = -TIME_UNSET;

constexpr bool is_known_time(PICOSECONDS time)
{
    return time != TIME_UNSET && time != TIME_NO_REQUIREMENT;
}
