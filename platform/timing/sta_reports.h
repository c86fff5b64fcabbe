#pragma once

#include "platform/reports/rdb_folder.h"
#include "platform/timing/sta_paths.h"

// Timing as report panels. Times are in nanoseconds, and worst over all corners.

/// "-0.031"
std::string sta_format_time(int64_t picoseconds);

std::unique_ptr<RDB_TABLE_OBJECT> sta_report_clocks(TDB_NETLIST& netlist, std::string name);
std::unique_ptr<RDB_TABLE_OBJECT> sta_report_fmax(TDB_NETLIST& netlist, std::string name);
/// A row for each capturing clock, worst first, with the clock in column 0. Without a check, of pulse widths.
std::unique_ptr<RDB_TABLE_OBJECT> sta_report_summary(TDB_NETLIST& netlist, std::optional<STA_CHECK> check,
                                                     std::string name);

struct STA_PATH_STYLE {
    /// SUMMARY is a row for each path. The others give each a table too, with the clocks left out, as one row each, or
    /// step by step.
    enum class DETAIL { SUMMARY, PATH_ONLY, PATH_AND_CLOCK, FULL_PATH };

    DETAIL detail = DETAIL::SUMMARY;
    bool shows_locations = false;
    bool shows_fanouts = false;
    bool shows_routing = false;
};

/// A table for a summary, and else a folder of tables.
std::unique_ptr<RDB_OBJECT> sta_report_paths(TDB_NETLIST& netlist, const std::vector<STA_PATH>& paths,
                                             const STA_PATH_STYLE& style, std::string name);
