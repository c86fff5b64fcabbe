#pragma once

#include <cstdint>
#include <string_view>

// Delay models are compiled in, and the engines keep nothing between runs: there is nothing to load ahead or to free.

inline void fdi_preload_timing_model() {}

struct PTI_DEM {
    static void shutdown() {}
    /// The estimator has only one mode.
    static void set_point_to_point(bool /*enabled*/) {}
};

struct FITCC_UNLOAD {
    static void unload_device_data() {}
};

struct MEM_MANAGER {
    static void check_memory_guards() {}
};

/// Cookies go to the debug channel only.
inline void gen_log_cookie(std::string_view /*label*/, uint64_t /*cookie*/) {}

/// The reports on incremental compilation and rapid recompile have no rows in this flow.
inline void fitcc_flush_collected_reports() {}

/// The timer needs no notice that timing data were rebuilt, or that a report begins or ends.
inline void cmp_notify_timing(bool /*is_rebuilt*/) {}

/// Loops are cut in the same places at every update, which equals a full analysis, so no slack around one goes stale.
inline void sta_mark_sccs_as_potentially_stale() {}

class FITCC_TDC_UTILITY;

/// The rule checker of atom changes caches no answer: each comes from the design as it is now. So it has nothing to
/// bring up to date before a fit, and nothing to write back after one.
class FITCC_ATOM_MOD_DRC_CACHE {
public:
    void refresh_if_necessary(const FITCC_TDC_UTILITY* /*tdc_utility*/) {}
    void write_cached_atom_mod_info(const char* /*file_name*/) const {}
};

/// No device migration is targeted, so no pin has to be kept free for another device.
class CUT_MIGRATION_REPORT {
public:
    static void report_migration_io_info() {}
};

/// An assignment names one instance by its path; none is a pattern, so none is left to expand.
class HDB_WILDCARD_ASSIGNMENTS {
public:
    void post_process_wildcard(bool /*is_final*/) const {}
};
