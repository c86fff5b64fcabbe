#pragma once

#include "platform/core/files.h"

class TDB_NETLIST;

/// What the fitter asks of the shared timer between its edits.
class TDC_INCR {
public:
    enum class CONSTRAINTS { KEEP, READ_AGAIN };

    /// Does now what the next query would do. Reading the constraints again drops every arrival and required time; the
    /// setting internal_tdc_disable_skipping_of_read_sdc_dont_cache asks for that on every update.
    static void update_timing(CONSTRAINTS constraints = CONSTRAINTS::KEEP);

    /// Analyses every corner of the device, for long and short paths, and loads those that are not. The netlist must
    /// be the shared one, whose corners are those of TDB_MANAGER.
    static void enable_timing_on_all_corners(const TDB_NETLIST& netlist);

    /// Posts the highest frequency of each clock.
    static void print_fmax_across_loaded_corners(std::string_view title);
    /// A line for each edge, with its delay at each corner. A file that cannot be written is passed over.
    static void dump_timing_netlist(const FIO_PATH& path);
};

/// Marks, on the debug channel TDC, a point at which a script of that name could look at timing. None is evaluated.
void tdc_announce_hook(std::string_view script_name);
