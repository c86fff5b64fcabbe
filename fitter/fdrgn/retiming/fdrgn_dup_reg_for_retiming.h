#pragma once

class FITCC_ENV;

struct FDRGN_DUP_REG_SETTINGS {
    /// Read on first use, and kept for the process.
    static FDRGN_DUP_REG_SETTINGS& get();

    // A limit of 0 allows no duplicate; a negative one reads as a huge number.
    unsigned max_for_partitions;
    unsigned max_for_aclears;
    unsigned max_for_diff_clocks;
    unsigned max_per_register;

    bool for_partitions;
    bool per_boundary_port;    ///< One duplicate for each boundary fanout, not one for all.
    bool transitive_partition; ///< Logic that leads on to a boundary counts as the boundary.
    bool for_aclears;
    bool for_diff_clocks;
    bool takes_clocks_at_boundary;

    bool verbose;
    bool extra_verbose;
    bool dumps_netlist;
};

/// Duplicates each register whose fanouts lead to different kinds of destination: other partitions, asynchronous
/// clears, other clocks. Each of those pins a register down, and the copies leave the original free to be retimed.
void fdrgn_dup_regs_for_retiming(FITCC_ENV* env);
