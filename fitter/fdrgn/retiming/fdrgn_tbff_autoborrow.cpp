#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"

#include "fitter/fdrgn/retiming/fdrgn_tbff_kr.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_taint_manager.h"

#include <utility>

TBFF_SETTINGS TBFF_SETTINGS::s_current;

namespace {

/// Computes the borrow values for the pulses as they are.
class TBFF_OPTIMIZATION_ANALYSIS_ONLY final : public TBFF_OPTIMIZATION_BASE {
public:
    explicit TBFF_OPTIMIZATION_ANALYSIS_ONLY(FITCC_ENV* env, bool skip_optimization = false)
        : TBFF_OPTIMIZATION_BASE(env), m_skip_optimization(skip_optimization)
    {
    }

private:
    void optimize() override
    {
        fdrgn_debug_print("TBFF: Optimization running in analysis-only mode");
        TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_COMPUTE);
        const TDB_TIMING_MODELS models = load_timing_models();
        tbff_trace("TBFF: Analyzing %d corners", models.size());
        const TBFF_ANALYSIS_CORNERS_GUARD saved;
        sta_set_corners_for_analysis(models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS::LONG_PATHS);
        if (m_skip_optimization) {
            fdrgn_debug_print("TBFF: Skipping TBFF optimization because of INI settings");
            sta_create_empty_borrow_db();
        } else {
            sta_compute_optimal_time_borrowing();
        }
        TDB_MANAGER::get()->set_borrow_mode(STA_BORROW_MODE::BORROW_FROM_DB);
    }

    void undo() override
    {
        fdrgn_debug_print("TBFF: Undoing changes made in analysis-only mode");
        sta_create_empty_borrow_db();
    }

    TDB_TIMING_MODELS get_timing_models() const override { return setup_timing_models(); }

    bool m_skip_optimization;
};

bool may_change_pulses(const FITCC_ENV* env)
{
    return env->get_internal_family_code() == FAMILY::KR && !TBFF_SETTINGS::s_current.analysis_mode_only;
}

void warn_of_hack_once()
{
    static bool has_warned = false;
    if (std::exchange(has_warned, true))
        return;
    fdrgn_debug_print("****** HACK WARNING ******");
    fdrgn_debug_print("\tfitter/fdrgn/retiming/fdrgn_tbff_autoborrow.cpp:%d", __LINE__);
    fdrgn_debug_print("\tDescription: %s.",
                      "Re-creating netlist when retimer is disabled via INI, see case for context");
    fdrgn_debug_print("**** END HACK WARNING ****");
}

} // namespace

TBFF_OPTIMIZATION_BASE::TBFF_OPTIMIZATION_BASE(FITCC_ENV* env) : m_env(env)
{
    fdrgn_debug_print("TBFF: Initializing TBFF optimization");
    MSG_ASSERT(env);
    // Pulses may take only the hold slack that is left after all hold repair.
    m_prerequisites_met = env->tdc_is_on() && cfg_is_on("fdrgn_finalize_spar_flow", true) &&
                          cfg_is_on("fit_finalize_runs_parasitics_hold_fixing", true);
    if (!m_prerequisites_met)
        return;

    if (!FITCC_TDC_UTILITY::has_tdb_netlist()) {
        fdrgn_debug_print("FDRGN_TBFF: No netlist for some reason, attempting to load from disk");
        FITCC_TDC_UTILITY::read_tdb_netlist_from_disk();
    }
    if (needs_new_timing_netlist())
        env->get_tdc_utility_or_create_if_necessary();
    m_netlist = TDB_MANAGER::get()->get_tdb_netlist();
    MSG_ASSERT(m_netlist);
    m_corner_manager = &m_netlist->get_corner_manager();
}

TDB_TIMING_MODELS TBFF_OPTIMIZATION_BASE::load_timing_models() const
{
    TDB_TIMING_MODELS models = get_timing_models();
    bool is_missing = false;
    for (const TDB_TIMING_MODEL& model : models) {
        if (m_corner_manager->has_corner(model))
            continue;
        tbff_trace("TBFF: Corner not found, will run DAT: %s", model.get_debug_string());
        is_missing = true;
    }
    if (!is_missing)
        return models;
    m_delay_annotator.build_multicorner(models);
    for (const TDB_TIMING_MODEL& model : models)
        MSG_ASSERT(m_corner_manager->has_corner(model));
    return models;
}

TDB_TIMING_MODELS TBFF_OPTIMIZATION_BASE::setup_timing_models()
{
    return tdb_timing_models_of(sta_get_default_timing_models(false));
}

TBFF_ANALYSIS_CORNERS_GUARD::TBFF_ANALYSIS_CORNERS_GUARD()
    : m_corners(sta_get_corners()), m_types(sta_get_long_or_short_path_types())
{
}

TBFF_ANALYSIS_CORNERS_GUARD::~TBFF_ANALYSIS_CORNERS_GUARD()
{
    sta_set_corners_for_analysis(m_corners, m_types);
}

bool TBFF_OPTIMIZATION_BASE::needs_new_timing_netlist() const
{
    bool is_needed = true;
    if (!FITCC_TDC_UTILITY::has_tdb_netlist())
        fdrgn_debug_print("FDRGN_TBFF: Still no netlist, attempting to create");
    else if (cfg_is_on("force_disable_tessel_retimer") &&
             cfg_is_on("fdrgn_tbff_recreate_netlist_when_no_retimer", true))
        warn_of_hack_once();
    else
        is_needed = false;

    if (tdc_get_atom_netlist_taint_manager()->tdc_reflects_atom_netlist_exactly())
        return is_needed;
    fdrgn_debug_print("FDRGN_TBFF: Timing netlist doesn't match atom netlist, attempting to recreate");
    return true;
}

void TBFF_OPTIMIZATION_BASE::optimize_tbff()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_optimize_tbff");
    MSG_ASSERT(!m_already_ran);
    m_already_ran = true;
    if (!m_prerequisites_met) {
        fdrgn_debug_print("TBFF: Skipping TBFF optimization because prerequisites were not met");
        return;
    }
    fdrgn_debug_print("TBFF: Starting TBFF optimization");
    optimize();
}

void TBFF_OPTIMIZATION_BASE::revert()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_revert_tbff");
    if (m_prerequisites_met)
        undo();
    m_already_ran = false;
}

void fdrgn_optimize_tbff(FITCC_ENV* env)
{
    if (TBFF_SETTINGS::s_current.is_disabled)
        return;
    const bool may_borrow = sta_check_if_allow_bafmax_run();
    if (may_change_pulses(env) && may_borrow)
        TBFF_OPTIMIZATION_KR(env).optimize_tbff();
    else if (may_change_pulses(env) && TBFF_SETTINGS::s_current.fix_up_in_low_effort_mode)
        TBFF_OPTIMIZATION_KR_LE_FIX_UP_ONLY(env).optimize_tbff();
    else
        TBFF_OPTIMIZATION_ANALYSIS_ONLY(env, !may_borrow).optimize_tbff();
}

void fdrgn_revert_tbff(FITCC_ENV* env)
{
    if (TBFF_SETTINGS::s_current.is_disabled || !sta_check_if_allow_bafmax_run())
        return;
    if (may_change_pulses(env))
        TBFF_OPTIMIZATION_KR(env).revert();
    else
        TBFF_OPTIMIZATION_ANALYSIS_ONLY(env).revert();
}
