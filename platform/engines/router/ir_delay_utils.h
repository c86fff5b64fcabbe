#pragma once

#include "platform/device/fdi_timing_model.h"

#include <cstdint>

namespace VODAZ {

/// How the timer's figures translate into the router's.
class IR_DELAY_UTILS {
public:
    /// All delays and budgets of the router are those of this corner.
    static constexpr TDB_CORNER SLOW_HOT_CORNER = TDB_CORNER::SLOW_HOT;

    /// The minimum delay of a route over its maximum delay.
    static constexpr float DELAY_RATIO = 1;
    /// The minimum of the narrowest window that a detour can be expected to hit, over its maximum.
    static constexpr float WINDOW_RATIO = 0.9F;

    /// The wire delay that a slack at that corner is worth, rounded down so that a violation stays one.
    static PICOSECONDS scale_slack(PICOSECONDS slack, TDB_CORNER corner)
    {
        if (!is_known_time(slack))
            return slack;
        const int64_t permille = FDI_TIMING_MODEL::get_timing_model(corner).wire_permille;
        return static_cast<PICOSECONDS>((int64_t{slack} * 1000 - (slack < 0 ? permille - 1 : 0)) / permille);
    }
};

} // namespace VODAZ
