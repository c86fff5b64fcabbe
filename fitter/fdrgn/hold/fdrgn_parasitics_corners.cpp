#include "fitter/fdrgn/hold/fdrgn_parasitics_corners.h"

#include <algorithm>

bool PARASITICS_CORNER_FILTER::accepts(const TDB_CONDITIONS& corner) const
{
    constexpr TDB_CONDITIONS SLOW = tdb_conditions_of(TDB_DEFAULT_SLOW_CORNER);
    constexpr TDB_CONDITIONS FAST = tdb_conditions_of(TDB_DEFAULT_FAST_CORNER);
    if (corner.celsius != SLOW.celsius && corner.celsius != FAST.celsius)
        return false;

    static_assert(SLOW.millivolts == FAST.millivolts);
    const bool is_vid = corner.millivolts != SLOW.millivolts;
    const bool has_other_voltage =
        millivolts >= 0 ? corner.millivolts != millivolts : millivolts == DEFAULT_VOLTAGES && is_vid;
    if (has_other_voltage && !all_corners && vid_slow_cold <= 0)
        return false;

    if (!has_vid_corners)
        return true;
    if (!is_vid)
        return vid_slow_cold != DEFAULT_SLOW_ONLY || corner == SLOW || !corner.is_slow;
    return (corner.is_slow || corner.celsius == FAST.celsius ? vid_slow_cold : vid_slow_hot) != 0;
}

std::vector<TDB_CORNER> PARASITICS_CORNER_FILTER::select() const
{
    std::vector<TDB_CORNER> corners;
    std::ranges::copy_if(TDB_CORNERS, std::back_inserter(corners),
                         [this](TDB_CORNER corner) { return accepts(tdb_conditions_of(corner)); });
    return corners;
}
