#pragma once

#include <string>

// Moves a panel of the timing report to the ECO timing folder of the fit report; a missing panel is no fault.
// With an analysis type ("setup", "hold", ...) the rows, which must begin with a clock, get actions that report its
// paths.
void ftcl_eco_report_add_timing_actions(const std::string& panel_name, const std::string& analysis_type);
