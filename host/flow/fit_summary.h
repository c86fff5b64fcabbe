#pragma once

#include "platform/reports/rdb_table.h"

#include <string>

/// Collects what a fit tells the user at its end.
class HOST_FIT_SUMMARY {
public:
    static constexpr std::string_view TITLE = "Fitter Summary";

    void add_stage_time(std::string_view stage, double seconds);
    void note_state_before_hold_repair();

    /// Measures the loaded design, shows the summary and files it in the fit report.
    void report() const;

private:
    std::vector<RDB_ROW> m_before_hold_repair;
    std::vector<RDB_ROW> m_times;
    double m_earlier_hold_repair_seconds = 0;
    double m_total_seconds = 0;
};
