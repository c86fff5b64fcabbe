#pragma once

#include "platform/core/picoseconds.h"

#include <string>

/// The developer settings of IRSPAR, with their defaults. Most keys are the member's name after "fdrgn_spar_".
struct SPAR_SETTINGS {
    /// What was set when the library was loaded.
    static const SPAR_SETTINGS& at_load();

    // The run
    int num_iter = 10;
    int max_arcs_per_iter = 65536;
    bool enable_ista = true;
    bool ie_on_vcm_failure = false;
    bool force_dat_all_corners = false;
    bool force_sdc_read = false;

    // Which connections are worked on
    PICOSECONDS sta_hold_gb = 0;
    PICOSECONDS min_hold_failure = 0;
    PICOSECONDS max_hold_failure = 5000;
    bool fix_setup = true;
    int max_setup_attempts = 3;
    bool halo_for_hold = false;
    PICOSECONDS hold_crit_slack = 20;
    bool shared_labline_ripup = false;

    // Slack allocation
    bool disable_slalloc = false;
    bool proportional_slalloc = true;
    PICOSECONDS dual_critical_slack_threshold = 100;
    PICOSECONDS delay_chasm_slack_threshold = 400; ///< Accepted, but no filter consults it.

    // Delay budgets
    bool use_vodaz_delays = false;
    PICOSECONDS zero_delay_thresh = 5;
    bool scale_positive_slacks = false;
    float hold_guardband_frac = 1;
    PICOSECONDS hold_guardband_abs = 0;
    PICOSECONDS hold_guardband_abs_per_iter = 50;
    int first_guardband_iter = 5;
    bool adaptive_hold_guardband = true;

    // Delay that is added in the netlist
    bool add_wireluts_for_hold = false;
    PICOSECONDS wirelut_hold_failure_threshold = 300;
    bool delay_chain_for_dsp = true;
    bool delay_chain_for_ram = true;

    // Diagnostics
    bool debug = false;
    bool debug_sta_slacks = false;
    std::string debug_sta_slacks_prefix;
    bool debug_slalloc = false;
    bool ie_on_slack_discontinuity = true;
    bool dump_connected_component = false;
    bool dump_delay_correlation = false;
    bool dump_netlist = false;
    bool report_fmax_per_phase = false;
    bool report_fmax_per_iteration = false;
};
