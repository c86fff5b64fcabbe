#pragma once

#include "platform/timing/sdc_constraints.h"
#include "platform/timing/sta_slack_calculator.h"

/// A whole path, in the corner of its slack.
struct STA_PATH {
    STA_SLACK slack;
    /// What the clock edges allow, with uncertainty and minimum delay counted in.
    PICOSECONDS relationship = 0;
    /// When the data leaves the first keeper, after the launching edge: clock delay, borrowed time or input delay.
    PICOSECONDS launch_time = 0;
    /// The same for the capturing edge at the last keeper. An output delay counts against it.
    PICOSECONDS capture_time = 0;
    /// The setup time, or the hold time.
    PICOSECONDS check_time = 0;
    /// From the launch edge to the check edge.
    std::vector<const TDB_EDGE*> edges;
    /// From the clock's source to the keeper; none at a port.
    std::vector<const TDB_EDGE*> launch_clock_edges;
    std::vector<const TDB_EDGE*> capture_clock_edges;

    const TDB_NODE& get_start() const { return *edges.front()->get_src_node(); }
    const TDB_NODE& get_end() const { return *edges.back()->get_dst_node(); }
    /// From the first keeper to the checked input.
    PICOSECONDS get_data_delay() const;
};

/// The worst path into each of the `count` worst inputs, worst first.
std::vector<STA_PATH> sta_find_worst_paths(TDB_NETLIST& netlist, STA_SCOPE scope, size_t count);

/// A timing netlist of the caller's own that times only the paths which every one of the records names, at the given
/// corners, which must outlive it.
std::unique_ptr<TDB_NETLIST> sta_select_paths(std::vector<SDC_EXCEPTION> selection, const TDB_CORNER_MANAGER& corners);
std::unique_ptr<TDB_NETLIST> sta_select_paths(std::vector<SDC_EXCEPTION>, const TDB_CORNER_MANAGER&&) = delete;

/// By clock id, the least period at which the paths within the clock meet setup at every corner. A path between its two
/// edges keeps its share of the period. Kept as the design changes, so that asking after an edit costs what it changed.
std::map<int, PICOSECONDS> sta_find_min_periods(TDB_NETLIST& netlist);

/// By clock id, how much longer its shorter phase is than its keepers need.
std::map<int, STA_SUMMARY> sta_check_pulse_widths(TDB_NETLIST& netlist);
