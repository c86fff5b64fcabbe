#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "fitter/fdrgn/hold/fdrgn_spar.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/periphery/fdrgn_clock_cleanup.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/engines/editor/lchip_hipi_manager.h"
#include "platform/engines/router/self_test.h"
#include "platform/fitter/bsyn.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/fmain_vpr_facade.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/netlist_passes.h"
#include "platform/project/qhd_database.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/sta_time_borrowing.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_taint_manager.h"

// What one run of the stage carries from step to step.
struct FDRGN_EXPERT::FINALIZE_RUN {
    bool ok = true;
    bool tap_flow_allowed = false;
    bool skip_to_finalize = false;
    // Cleared when the timing update after the route fix-up is left to the incremental annotation.
    bool full_rebuild_pending = true;
    bool fast_preservation_was_active = false;
};

namespace {

constexpr std::string_view TAINTER_SWITCH = "tdc_turn_off_auto_tainter_for_finalize";

bool apply_scopelink_postfit_connection_changes(FITCC_ENV* env, bool& changed)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "apply_scopelink_postfit_connection_changes");
    FITCC_INCREMENTAL_UTILITY* incr_util = env->get_netlist_reuse_utility();
    FITCC_TAP_CHANGES changes;
    if (!incr_util->process_postfit_scopelink_assignments_if_necessary(changes)) {
        fdrgn_debug_print("SPAM failed!");
        return false;
    }
    changed = changes.netlist_changed || changes.periphery_changed;
    if (changed) {
        incr_util->set_has_unrouted_postfit_scopelink_connections(true);
        if (cfg_is_on("fdrgn_pre_spar_spam_global_taint", true))
            env->indicate_that_atom_netlist_is_modified();
        env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                    INVOKE_MODE::ESTIMATED_DELAYS);
    }
    return true;
}

// ecoshell links against netforge, so its tap flow is reached through Tcl. The setting also names the profiling scope.
bool run_tap_flow(FITCC_ENV* env, std::string_view setting, bool default_value)
{
    if (!cfg_is_on(setting, default_value))
        return true;
    const GEN_PROFILE_SCOPE scope("FDRGN", setting);
    Tcl_Interp* interp = atcl_get_interpreter();
    MSG_ASSERT(interp);
    const int tcl_res = atcl_tcl_eval(interp, "load_package eco_advanced; eco scopelink_fitter_flow");
    // The stage may run deep in a script, where Tcl refuses to go further: that fails the stage, and is no fault here.
    if (tcl_res == TCL_ERROR && atcl_is_limit_error(interp)) {
        msg_error("The post-fit tap flow could not run: {}", atcl_get_result(interp));
        return false;
    }
    MSG_ASSERT(tcl_res == TCL_OK);
    env->incremental_taint_rebuild();
    return atcl_get_int_result(interp).value_or(0) != 0;
}

bool merge_and_repopulate(FITCC_ENV* env, std::string_view scope_name)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", scope_name);
    FDRGN_RETIMER::retimer_merge_hipis(env);
    return FDRGN_RETIMER::retimer_prep_update_netlist_for_depopulation(true, env);
}

// The fix-up has rerouted, so the timing netlist takes every corner of the device again.
void reload_corners_after_route_fixup()
{
    if (!FITCC_TDC_UTILITY::has_tdb_netlist())
        return;
    TDB_MANAGER::get()->get_corner_manager().clear();
    TDB_MANAGER::get()->read_tdb_corners_from_disk(TDB_TIMING_MODEL::get_list_of_timing_models());
}

void reload_timing_after_route_fixup(FITCC_ENV* env)
{
    fdrgn_debug_print("Read TDB_NETLIST after SPAR.");
    const FITCC_TDC_UTILITY* timing = env->get_tdc_utility_ptr();
    if (!timing || timing->get_tapi_mode() == INVOKE_MODE::ROUTED_DELAYS) {
        reload_corners_after_route_fixup();
        return;
    }
    env->delete_tdc_utility_completely();
    FITCC_TDC_UTILITY::read_tdb_netlist_from_disk();
    const TDB_TIMING_MODEL model = TDB_TIMING_MODEL::create_default_timing_model(DAT_TIMING_MODELS::DEFAULT);
    TDC_ATOM_NETLIST_TAINT_MANAGER* taints = tdc_get_atom_netlist_taint_manager();
    taints->clear_tainted_atom_ids();
    taints->indicate_tdc_reflects_atom_netlist_exactly();
    env->enable_u2b2_routing(true);
    env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                INVOKE_MODE::ROUTED_DELAYS, TDB_TIMING_MODELS{model});
}

/// Those that the timing netlist has, or else the default one.
TDB_TIMING_MODELS resynchronised_corners()
{
    if (FITCC_TDC_UTILITY::has_tdb_netlist())
        return TDB_MANAGER::get()->get_tdb_netlist()->get_corner_manager().get_loaded_timing_models();
    return {TDB_TIMING_MODEL::create_default_timing_model(DAT_TIMING_MODELS::DEFAULT)};
}

bool repopulate_after_route_fixup(FITCC_ENV* env, bool skip_to_finalize)
{
    if (skip_to_finalize) {
        fdrgn_debug_print("Skipping Post-SPAR repop for Rapid Recompile Finalize Flow!");
    } else if (!cfg_is_on("fdrgn_finalize_run_repop", true)) {
        if (cfg_is_on("fit_retime_run_hipi_router", true))
            LCHIP_HIPI_MANAGER(*env->get_chip_db_entry()).commit_clock_routing();
    } else if (RAPID_RECOMPILE_OP::did_spar_give_up() || RAPID_RECOMPILE_OP::get_spar_modified_atom_ids().empty()) {
        fdrgn_debug_print("Skipping Post-SPAR repop due to no SPaR changes");
    } else {
        return merge_and_repopulate(env, "fdrgn_finalize_run_repop");
    }
    return true;
}

} // namespace

bool FDRGN_EXPERT::finalize()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_finalize");
    const double start = gen_get_current_time_seconds();
    FDRGN_FINALIZE_PARASITICS::has_written_out_tdb = false;
    if (is_blocked_by_fast_forward_emulation()) {
        post_message_and_free(fdrgn_msg_fdrgn_tessel_retimer_fast_forward_emulate_no_finalize());
        return true;
    }
    if (cfg_is_on(TAINTER_SWITCH, true))
        cfg_set_off("tdc_use_auto_tainter");
    cleanup_dangling_lpclk_routing();

    FINALIZE_RUN run;
    run.tap_flow_allowed = is_fabric_family() && !cfg_is_on("rr_legacy_postfit_scopelink");
    run.skip_to_finalize =
        RAPID_RECOMPILE_OP::is_skipping_to_finalize() && !cfg_is_on("fdrgn_force_disable_rr_skip_to_finalize_flow");
    if (run.skip_to_finalize && !run.tap_flow_allowed)
        run.ok = finish_skipped_recompile();
    load_finalize_timing();

    if (run.tap_flow_allowed)
        run.ok = run.ok && run_tap_flow(m_env, "fdrgn_postfit_scopelink", true);
    if (!is_fabric_family())
        run.ok = run.ok && run_vpr(VPR_RUN::FINALIZE, VPR_RUN_MODE::ROUTE);
    repair_hold_and_restore_partitions(run);
    resynthesize(run);
    optimize_clock_skew();
    if (cfg_is_on("fdrgn_finalize_unload_vpr_after_spar", true))
        unload_vpr();
    if (run.tap_flow_allowed)
        run.ok = run.ok && run_tap_flow(m_env, "fdrgn_late_postfit_scopelink", false);
    do_post_finalize_ops(run.ok);
    const bool ok = run.ok && finish_timing_and_check(run);

    post_message_and_free(fdrgn_msg_fitter_post_operation_end(fdrgn_elapsed_since(start)));
    if (ok)
        m_env->report_fitter_status(100, FITTER_STAGE::POST_FIT);
    if (cfg_is_on(TAINTER_SWITCH, true))
        cfg_set_on("tdc_use_auto_tainter");
    return ok;
}

bool FDRGN_EXPERT::cleanup_dangling_lpclk_routing()
{
    if (is_vh_family(family()) && cfg_is_on("fdrgn_perform_dangling_lpclk_routing_cleanup", true) &&
        cfg_is_on("cclk_enable_large_pclks_in_qhd_mode", true)) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Cleanup Dangling Clock Routing", VPR_GROUP);
        fdrgn_cleanup_dangling_clock_routing(m_env);
    }
    return true;
}

// A failed tap step fails the stage, whatever the router makes of the design.
bool FDRGN_EXPERT::finish_skipped_recompile()
{
    if (is_fabric_family())
        m_env->enable_u2b2_routing(false);
    bool changed = false;
    const bool taps_ok = apply_scopelink_postfit_connection_changes(m_env, changed);
    if (!changed && !cfg_is_on("rr_finalize_nochange_run_router", true))
        return taps_ok;
    if (cfg_is_on("rr_finalize_use_ir"))
        return reroute_eco_connections() && taps_ok;

    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_finalize_rr_run_vpr_router");
    return run_vpr(VPR_RUN::ROUTE, VPR_RUN_MODE::ROUTE) &&
           merge_and_repopulate(m_env, "fdrgn_finalize_rr_run_vpr_router_repop") && taps_ok;
}

void FDRGN_EXPERT::load_finalize_timing()
{
    if (fdrgn_bbic_is_active())
        return;
    if (!is_ea_flow()) {
        if (is_fabric_family())
            m_env->enable_u2b2_routing(true);
        m_env->run_u2b2();
    }
    fdrgn_check_fanout_limits(m_env);
    if (m_env->get_tdc_utility_ptr())
        return;

    const bool is_modifiable = all_partitions_are_modifiable();
    // Family 50 loads its corners as the timer needs them.
    const bool upfront = cfg_is_on("fdrgn_finalize_load_corners_upfront", family() != FAMILY::VH_50);
    const TDC_TIMING_MODELS models = upfront
                                         ? TDC_TIMING_MODELS(tdb_timing_models_of(sta_get_default_timing_models(true)))
                                         : TDC_TIMING_MODELS(DAT_TIMING_MODELS::ALL_DEFAULT);
    if (!is_modifiable) {
        m_env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                      INVOKE_MODE::ROUTED_DELAYS, models);
        return;
    }
    fdrgn_debug_print("Checking for timing model at %s/timing_netlist", qhd_snapshot_name(current_snapshot_kind()));
    if (FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk() || CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled()) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_finalize: Load TDB netlist");
        m_env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::READ_FROM_DISK, INVOKE_MODE::ROUTED_DELAYS,
                                                      models);
    }
}

// The router's fix-up works on the reduced partitions, and slack allocation on the restored ones.
void FDRGN_EXPERT::repair_hold_and_restore_partitions(FINALIZE_RUN& run)
{
    const bool repair_hold = run.ok && is_hold_repair_enabled();
    if (repair_hold && !m_finalize_irspar)
        run_route_fixup(run);

    run.fast_preservation_was_active = fdrgn_bbic_is_active();
    if (run.fast_preservation_was_active) {
        bbic_push_routing_to_partitions();
        bbic_restore_partition_contents();
        m_env->get_tdc_utility_or_create_if_necessary();
    }

    if (repair_hold && m_finalize_irspar) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "IRSPAR");
        FDRGN_SPAR::create()->run();
    }
    if (m_vodaz_test_incremental_router)
        VODAZ::test_vodaz_incremental_router(*m_env->get_chip_db_entry());
    if (cfg_is_on("vodaz_test_force_full_dat")) {
        m_env->indicate_that_atom_netlist_is_modified();
        fdrgn_rebuild_timing(m_env);
        run.full_rebuild_pending = true;
    }
}

void FDRGN_EXPERT::run_route_fixup(FINALIZE_RUN& run)
{
    const double start = gen_get_current_time_seconds();
    if (cfg_is_on("fdrgn_finalize_run_spar", true) && !run.skip_to_finalize)
        run.ok = run_vpr_route_fixup();
    run.ok = run.ok && finish_route_fixup(run);
    post_message_and_free(fdrgn_msg_fitter_route_fixup_end(fdrgn_elapsed_since(start)));
    if (cfg_is_on("fit_spar_ending_tdb_rebuild"))
        fdrgn_rebuild_timing(m_env);
}

bool FDRGN_EXPERT::run_vpr_route_fixup()
{
    // Under Fast Preservation the stage has not asked for timing yet.
    if (fdrgn_bbic_is_active())
        m_env->get_tdc_utility_or_create_if_necessary();
    spar_preamble();
    FITCC_UNLOAD::unload_device_data();
    if (cfg_is_on("fdrgn_finalize_unload_vpr_before_prf")) {
        FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade();
        MSG_ASSERT(vpr);
        vpr->unload();
    }
    MSG_ASSERT(m_env->tdc_utility_reflects_atom_netlist_exactly());

    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_finalize_run_vpr_route_fixup");
    sta_mark_sccs_as_potentially_stale();
    const bool ok = run_vpr(VPR_RUN::ROUTE, VPR_RUN_MODE::ROUTE);
    if (cfg_is_on("fdrgn_dump_post_spar_atmx"))
        m_design->dump_current_atom_netlist_to_atm_file(m_cmp->get_revision_name() + ".post_spar.atm");
    if (cfg_is_on("fdrgn_dump_post_spar_routing"))
        CUT_ATOM_DUMPER(*m_env->get_chip_db_entry()).dump_routing("post_spar_routing.echo");
    return ok;
}

bool FDRGN_EXPERT::finish_route_fixup(FINALIZE_RUN& run)
{
    const bool is_incremental = RAPID_RECOMPILE_OP::enable_post_spar_incremental_dat();
    if (cfg_is_on("fdrgn_finalize_unload_vpr_after_spar_before_repop", true))
        unload_vpr();
    if (is_incremental)
        reload_timing_after_route_fixup(m_env);
    const bool ok = repopulate_after_route_fixup(m_env, run.skip_to_finalize);

    if (is_incremental) {
        tdc_get_atom_netlist_taint_manager()->clear_tainted_atom_ids();
        run.full_rebuild_pending = false;
    } else {
        fdrgn_taint_fabric_registers(m_env);
    }
    m_env->enable_u2b2_routing(true);
    final_cleanup_sweeping(m_env);
    if (!is_incremental && cfg_is_on("fit_post_retimer_global_taint", true))
        m_env->indicate_that_atom_netlist_is_modified();
    return ok;
}

void FDRGN_EXPERT::resynthesize(const FINALIZE_RUN& run)
{
    bool run_options = false;
    bool wirelut_only = false;
    if (!prepare_post_route_physical_synthesis(run_options, wirelut_only) || run.skip_to_finalize)
        return;

    if (!run.full_rebuild_pending && FDRGN_FINALIZE_PARASITICS::run_incremental_dat_after_spar(m_env)) {
        cfg_set_off("fdrgn_force_read_sdc_after_post_spar_incremental_dat");
        verify_incremental_dat(m_env);
    }
    if (cfg_is_on("bsyn_post_route_force_full_dat"))
        m_env->indicate_that_atom_netlist_is_modified();
    if (!m_env->tdc_utility_reflects_atom_netlist_exactly())
        m_env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                      INVOKE_MODE::ROUTED_DELAYS, resynchronised_corners());
    if (wirelut_only)
        ::bsyn(BSYN_STRATEGY_TYPE::WIRELUT_REMOVAL);
    else
        run_post_route_physical_synthesis(run_options);
}

void FDRGN_EXPERT::optimize_clock_skew()
{
    if (!is_fabric_family())
        return;
    m_env->enable_u2b2_routing(true);
    if (CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled() && cfg_is_on("fdrgn_finalize_enable_tborrow_flow"))
        FSAC_PROGRAMMABLE_CLOCK_SKEW_OP().work(cfg_is_on("fdrgn_kr_tbff_set_by_ini")
                                                   ? CLOCK_SKEW_OPERATION::APPLY_SETTINGS
                                                   : CLOCK_SKEW_OPERATION::OPTIMIZE);
}

bool FDRGN_EXPERT::finish_timing_and_check(const FINALIZE_RUN& run)
{
    if (!post_fit_dat_refresh())
        return false;

    const bool ending_rebuild = is_hold_repair_enabled() && cfg_is_on("fit_finalize_ending_tdb_rebuild", true);
    const bool parasitics_ran = ending_rebuild && cfg_is_on("fit_finalize_runs_parasitics_hold_fixing", true);
    const bool sta_reports = cfg_is_on("fdrgn_finalize_create_sta_reports");
    const bool timing_wanted = ending_rebuild || sta_reports || run.fast_preservation_was_active;
    // Parasitic hold fixing leaves the timing up to date.
    const bool timing_is_due = !parasitics_ran || (sta_reports && !FITCC_TDC_UTILITY::has_tdb_netlist());
    if (fdrgn_do_lcell_to_lm_conversion())
        m_env->indicate_that_atom_netlist_is_modified();
    if (fdrgn_do_lcell_to_lm_conversion() || (timing_wanted && timing_is_due))
        fdrgn_rebuild_timing(m_env);

    if (!check_lutram_data_hipis() || !check_p2c2p_hipis())
        return false;
    if (sta_reports)
        fdrgn_finalize_create_sta_reports();
    return true;
}
