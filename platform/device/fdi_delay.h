#pragma once

#include "platform/core/picoseconds.h"

#include <cmath>
#include <string>

/// A delay in seconds, as the characterization reports show it.
struct FDI_DELAY {
    static constexpr float PICOSECONDS_PER_SECOND = 1e12F;

    float max_rise = 0;
    float max_fall = 0;
    float min_rise = 0;
    float min_fall = 0;

    /// The device's own delays are the same for both edges and both bounds.
    static FDI_DELAY from_picoseconds(PICOSECONDS delay)
    {
        const float seconds = static_cast<float>(delay) / PICOSECONDS_PER_SECOND;
        return {seconds, seconds, seconds, seconds};
    }
    static PICOSECONDS to_picoseconds(float seconds)
    {
        return static_cast<PICOSECONDS>(std::lround(seconds * PICOSECONDS_PER_SECOND));
    }

    FDI_DELAY operator+(const FDI_DELAY& other) const
    {
        return {max_rise + other.max_rise, max_fall + other.max_fall, min_rise + other.min_rise,
                min_fall + other.min_fall};
    }
    FDI_DELAY operator*(float factor) const
    {
        return {max_rise * factor, max_fall * factor, min_rise * factor, min_fall * factor};
    }

    /// The four values in picoseconds, with blanks between them.
    std::string to_string() const;
};
