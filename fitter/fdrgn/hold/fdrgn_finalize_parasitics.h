#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/device/fdi_timing_model.h"

#include <vector>

class FITCC_ENV;

/// The last resort for small hold violations: wires that no net uses are hung on a route, where their load slows it.
class FDRGN_EXPORT FDRGN_FINALIZE_PARASITICS {
public:
    FDRGN_FINALIZE_PARASITICS() = delete;

    /// One pass takes half of `corners`, from `first`, and another follows if it added wires. The empty list stands for
    /// the corners that the settings select, twice. False when some failure had to be left as it was.
    static bool run(FITCC_ENV* env, std::vector<TDB_CORNER> corners, int first);

    /// Works off the atoms that the router's hold fix-up has changed. Tells whether there was anything to do.
    static bool run_incremental_dat_after_spar(FITCC_ENV* env);

    /// Set when the router's fix-up gave up, which stores the timing netlist itself. Finalize clears it as it starts.
    static bool has_written_out_tdb;
};
