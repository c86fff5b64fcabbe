#pragma once

#include "platform/core/profiler.h"
#include "platform/reports/rdb_table.h"

#include <string>

/// Collects what a fit tells the user at its end. Its clock starts as it is made, at the start of the fit.
class HOST_FIT_SUMMARY {
public:
    static constexpr std::string_view TITLE = "Fitter Summary";

    /// For a stage, and for reading and storing the project.
    void add_time(std::string_view what, double seconds);
    /// Counts work that was done for the fit before it began, such as reading the design for its constraints.
    void add_earlier_work(double seconds) { m_earlier_seconds += seconds; }
    void note_state_before_finalize();
    /// Measures the loaded design, whose timing must be that of the full design.
    void measure();

    /// Shows the summary, with a warning where timing is not met or a clock times nothing, and files it in the fit
    /// report.
    void report() const;

    /// Seconds since the fit began, with the earlier work.
    double elapsed() const { return m_earlier_seconds + m_stopwatch.seconds(); }

private:
    std::vector<RDB_ROW> m_before_finalize;
    std::vector<RDB_ROW> m_design;
    std::vector<RDB_ROW> m_times;
    std::string m_unmet_timing;
    std::vector<std::string> m_untimed_clocks;
    double m_earlier_hold_repair_seconds = 0;
    int m_earlier_hold_repair_calls = 0;
    double m_earlier_seconds = 0;
    GEN_STOPWATCH m_stopwatch;
};
