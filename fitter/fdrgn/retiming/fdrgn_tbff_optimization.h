#pragma once

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/settings.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/timing/pti_delay_annotator.h"

class FITCC_ENV;
class TDB_NETLIST;

struct TBFF_SETTINGS {
    /// Read as the library loads.
    static TBFF_SETTINGS s_current;

    bool is_disabled = cfg_is_on("fdrgn_disable_optimal_borrow");
    bool analysis_mode_only = cfg_is_on("fdrgn_tbff_analysis_mode_only");
    bool fix_up_in_low_effort_mode = cfg_is_on("fdrgn_tbff_fix_up_in_low_effort_mode", true);
    bool fix_up_routing_pulse_width = cfg_is_on("fdrgn_tbff_fix_up_routing_pulse_width", true);
    int guardband_percentage_min = cfg_get_int_value("fdrgn_tbff_guardband_percentage_min", 3);
    int guardband_percentage_max = cfg_get_int_value("fdrgn_tbff_guardband_percentage_max", 1);
    bool open_pulse_only = cfg_is_on("fdrgn_tbff_open_pulse_only");
    bool skip_tightening_pulse = cfg_is_on("fdrgn_tbff_skip_tightening_pulse");
    /// Despite its name, the setting switches the check off.
    bool skip_hold_recheck = cfg_is_on("fdrgn_tbff_check_hold_violation");
    bool assert_on_hold_violations = cfg_is_on("fdrgn_tbff_assert_on_hold_violations");
    bool skip_partly_used_blocks = cfg_is_on("fdrgn_tbff_skip_routing_top_level_block");
    bool is_traced = cfg_is_on("fdrgn_debug_tbff_optimization");
};

/// Puts the corners of the analysis back as they were when it ends.
class TBFF_ANALYSIS_CORNERS_GUARD {
public:
    TBFF_ANALYSIS_CORNERS_GUARD();
    ~TBFF_ANALYSIS_CORNERS_GUARD();
    TBFF_ANALYSIS_CORNERS_GUARD(const TBFF_ANALYSIS_CORNERS_GUARD&) = delete;
    TBFF_ANALYSIS_CORNERS_GUARD& operator=(const TBFF_ANALYSIS_CORNERS_GUARD&) = delete;

private:
    TDB_TIMING_MODELS m_corners;
    STA_PATH_ANALYSIS_TYPES m_types;
};

template <class... ARGS>
void tbff_trace(std::string_view format, const ARGS&... arguments)
{
    if (TBFF_SETTINGS::s_current.is_traced)
        fdrgn_debug_print(format, arguments...);
}

/// One mode of the optimization, for one call. Making it brings the timing netlist up to date.
class TBFF_OPTIMIZATION_BASE {
public:
    explicit TBFF_OPTIMIZATION_BASE(FITCC_ENV* env);
    virtual ~TBFF_OPTIMIZATION_BASE() = default;
    TBFF_OPTIMIZATION_BASE(const TBFF_OPTIMIZATION_BASE&) = delete;
    TBFF_OPTIMIZATION_BASE& operator=(const TBFF_OPTIMIZATION_BASE&) = delete;

    /// Once, and again only after `revert`.
    void optimize_tbff();
    void revert();

protected:
    virtual void optimize() = 0;
    virtual void undo() = 0;
    /// The corners that the mode looks at: those that the timer has by default, with or without the hold-only ones.
    virtual TDB_TIMING_MODELS get_timing_models() const = 0;

    /// Those of the mode, each loaded.
    TDB_TIMING_MODELS load_timing_models() const;
    /// The corners with setup checks.
    static TDB_TIMING_MODELS setup_timing_models();

    FITCC_ENV* m_env;
    /// Without them nothing runs, and there is no timing netlist.
    bool m_prerequisites_met = false;
    TDB_NETLIST* m_netlist = nullptr;
    const TDB_CORNER_MANAGER* m_corner_manager = nullptr;
    PTI_DELAY_ANNOTATOR m_delay_annotator;

private:
    bool needs_new_timing_netlist() const;

    bool m_already_ran = false;
};
