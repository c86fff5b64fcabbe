#pragma once

/// The source says which memories are LUTRAMs, so all that is left of their conversion is its check.
class FSAC_LUT_RAM_CONVERSION_UTIL {
public:
    /// Posts an error for each LUTRAM of the current fit whose write enable is driven but whose write clock is left
    /// open.
    static bool perform_prefit_lutram_netlist_checks();
};
