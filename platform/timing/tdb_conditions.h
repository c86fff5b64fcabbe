#pragma once

#include "platform/device/fdi_timing_model.h"

/// The silicon, supply and temperature that a corner stands for.
struct TDB_CONDITIONS {
    bool is_slow;
    int millivolts;
    int celsius;

    bool operator==(const TDB_CONDITIONS&) const = default;
};

constexpr TDB_CONDITIONS tdb_conditions_of(TDB_CORNER corner)
{
    constexpr PER_CORNER<TDB_CONDITIONS> CONDITIONS{
        {{true, 900, 100}, {true, 900, 0}, {false, 900, 100}, {false, 900, 0}}};
    return CONDITIONS[index_of(corner)];
}

constexpr TDB_CORNER TDB_DEFAULT_SLOW_CORNER = TDB_CORNER::SLOW_HOT;
constexpr TDB_CORNER TDB_DEFAULT_FAST_CORNER = TDB_CORNER::FAST_COLD;
