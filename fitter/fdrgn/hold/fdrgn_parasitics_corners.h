#pragma once

#include "platform/core/settings.h"
#include "platform/timing/tdb_conditions.h"

#include <vector>

/// Which corners parasitic hold fixing looks at, by the settings at the time that it is made.
struct PARASITICS_CORNER_FILTER {
    static constexpr int DEFAULT_VOLTAGES = -1;
    /// As `vid_slow_cold`: of the slow corners at the default voltages, take only the default one.
    static constexpr int DEFAULT_SLOW_ONLY = 2;

    bool accepts(const TDB_CONDITIONS& corner) const;
    std::vector<TDB_CORNER> select() const;

    bool has_vid_corners = false;
    bool all_corners = cfg_is_on("route_fixup_analyze_all_corners");
    int millivolts = cfg_get_int_value("route_fixup_flow_analyze_voltage", DEFAULT_VOLTAGES);
    int vid_slow_cold = cfg_get_int_value("route_fixup_flow_analyze_vid_corners_slow_cold", 1);
    int vid_slow_hot = cfg_get_int_value("route_fixup_flow_analyze_vid_corners_slow_hot", 1);
};
