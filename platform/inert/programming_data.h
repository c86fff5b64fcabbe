#pragma once

#include "platform/core/ids.h"

// A fit ends in a snapshot and not in a programming file, so what only such a file needs is not worked out.

class FITCC_QHD_PR_UTILITY {
public:
    /// Never null.
    static FITCC_QHD_PR_UTILITY* get_existing_instance()
    {
        static FITCC_QHD_PR_UTILITY utility;
        return &utility;
    }
    /// No device here can be partly reconfigured.
    bool is_active() const { return false; }
    void run_post_fit_operations() const {}
    /// The routing is not divided into reconfigurable regions.
    bool is_in_same_region(GID /*a*/, GID /*b*/) const { return true; }
};

struct FITCC_PR_POF_UTILITY {
    static void process_prpof_id() {}
};

struct CCLK_PARTIAL_RECONFIGURATION {
    static bool init_pr() { return true; }
};

struct FITCC_DESIGN_HASH_UTILITY {
    static void apply_design_hash() {}
};

/// Sensitivity data and power tiles.
struct FITCC_ASD_UTILITY {
    static void record_used_tiles() {}
};
