#pragma once

/// The check that goes with the conversion of memories to LUTRAMs, which `FRAMS` does.
class FSAC_LUT_RAM_CONVERSION_UTIL {
public:
    /// Posts an error for each LUTRAM of the current fit whose write enable is driven but whose write clock is left
    /// open.
    static bool perform_prefit_lutram_netlist_checks();
};
