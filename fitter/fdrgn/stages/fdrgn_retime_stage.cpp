// The retime and fast-forward stages. They differ only in the snapshot that the host is producing.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/engines/editor/lchip_hipi_manager.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/fmain_vpr_facade.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/periphery.h"
#include "platform/project/qhd_database.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/timing/tdc_incr.h"

namespace {

void post_for_snapshot(const MSG_POST& when_retiming, const MSG_POST& when_fast_forwarding)
{
    if (current_snapshot_kind() == SNAPSHOT::RETIMED)
        post_message_and_free(when_retiming);
    else if (current_snapshot_kind() == SNAPSHOT::FASTFORWARD)
        post_message_and_free(when_fast_forwarding);
}

char yes_no(bool value)
{
    return value ? 'Y' : 'N';
}

// Answers whether the timing netlist that is in memory afterwards can serve the retimer. One read from disk that cannot
// is taken out of memory again, so that the request that follows really builds one for the retimer.
bool reuse_stored_timing_netlist(bool always_rebuild, bool safe_to_load)
{
    bool is_read = false;
    if (!always_rebuild && safe_to_load && !FITCC_TDC_UTILITY::has_tdb_netlist()) {
        is_read = FITCC_TDC_UTILITY::read_tdb_netlist_from_disk();
        fdrgn_debug_print("Reading tdb netlist from disk: %s", is_read ? "succeeded" : "failed");
    }
    const bool have_netlist = FITCC_TDC_UTILITY::has_tdb_netlist();
    const bool in_retimer_mode = FITCC_TDC_UTILITY::is_tdb_netlist_in_retimer_mode();
    fdrgn_debug_print("always_rebuild: %c; have_netlist: %c; have_netlist_in_retimer_mode: %c; safe_to_load: %c",
                      yes_no(always_rebuild), yes_no(have_netlist), yes_no(in_retimer_mode), yes_no(safe_to_load));
    const bool is_reusable = !always_rebuild && safe_to_load && have_netlist == in_retimer_mode;
    if (!is_reusable && is_read)
        FITCC_TDC_UTILITY::delete_tdb_netlist_in_memory();
    return is_reusable;
}

void write_back_timing_netlist(bool safe_to_load)
{
    fdrgn_debug_print("Writing back tdb netlist to current snapshot");
    FITCC_TDC_UTILITY::write_tdb_netlist_to_disk();
    if (safe_to_load && cfg_is_on("fdrgn_retimer_write_netlist_to_routed_snapshot")) {
        fdrgn_debug_print("Writing back tdb netlist to routed snapshot");
        FITCC_TDC_UTILITY::write_tdb_netlist_to_snapshot(SNAPSHOT::ROUTED);
    }
}

// Stores the design as the retimer left it as the fast-forward snapshot, which is a side branch of the fit.
void write_rtm_view_to_disk()
{
    QHD_DESIGN& design = QHD_DESIGN::current();
    cfg_set_on("qhd_skip_cached_model_copy");
    const SCOPE_GUARD back_to_retimed([&design] {
        design.set_current_snapshot(SNAPSHOT::RETIMED);
        cfg_set_off("qhd_skip_cached_model_copy");
    });
    design.set_current_snapshot(SNAPSHOT::FASTFORWARD);
    // The stored model now goes with the fast-forward snapshot.
    if (FITCC_TDC_UTILITY::tdb_netlist_exists_on_disk())
        fdrgn_debug_print("Update TDB_MODEL path: %s", FITCC_TDC_UTILITY::tdb_netlist_path(SNAPSHOT::FASTFORWARD));
    FITCC_TDC_UTILITY::write_tdb_netlist_to_disk();
    MSG_ASSERT_TEXT(design.get_current_snapshot() == SNAPSHOT::FASTFORWARD,
                    "db_utils.get_current_snapshot() == QHD_SNAPSHOT::FASTFORWARD");
    QHD_DATABASE_UTILS::commit_design();
}

bool route_fabric_register_clocks(FITCC_ENV* env)
{
    if (cfg_is_on("rtm_use_free_ff_after_lut_in_post_fit_retimer")) {
        if (env->get_base_family_code() == FAMILY::QZ)
            env->run_u2b2_prefit();
        lchip_route_rowclocks();
    }
    const bool ok = LCHIP_HIPI_MANAGER(*env->get_chip_db_entry()).commit_clock_routing();
    if (!ok)
        msg_error("Cannot route the clocks of the retimed Tessel-Registers");
    fdrgn_taint_fabric_registers(env);
    return ok;
}

} // namespace

bool FDRGN_EXPERT::fastforward()
{
    if (cfg_is_on("fdrgn_pre_fastforward_u2b2", true)) {
        if (is_fabric_family())
            m_env->enable_u2b2_routing(true);
        fdrgn_debug_print("Rebuild U2B2 before FASTFORWARD if design is tainted!");
        m_env->run_u2b2();
    }
    return retime();
}

bool FDRGN_EXPERT::retime()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_retime");
    if (FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter() || cfg_is_on("flow_skip_retime_stage"))
        return true;
    fdi_preload_timing_model();
    PTI_DEM::shutdown();

    if (is_blocked_by_fast_forward_emulation()) {
        post_message_and_free(fdrgn_msg_fdrgn_tessel_retimer_fast_forward_emulate_no_retime());
        return true;
    }
    if (!is_fabric_family()) {
        post_for_snapshot(fdrgn_msg_fdrgn_tessel_retimer_unsupported_device(m_cmp->get_family_name()),
                          fdrgn_msg_fdrgn_tessel_fastforward_unsupported_device(m_cmp->get_family_name()));
        return false;
    }
    if (CUT_DEV_HIPI_UTIL::get_tessel_retimer_state() == TESSEL_RETIMER_STATE::OFF) {
        post_for_snapshot(fdrgn_msg_fdrgn_tessel_retimer_not_enabled(), fdrgn_msg_fdrgn_fastforward_not_enabled());
        return true;
    }

    fdrgn_check_fanout_limits(m_env);
    m_env->enable_u2b2_routing(true);
    FITCC_TDC_UTILITY* timing = load_retimer_timing();
    if (FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade(); vpr && cfg_is_on("fdrgn_unload_vpr_before_retimer", true))
        vpr->unload();
    if (cfg_is_on("fdrgn_debug_run_racad_instead_of_retime")) {
        do_debug_racad();
        return true;
    }

    if (timing)
        timing->prepare_for_retiming();
    const bool ok = do_retime();
    if (is_ea_flow())
        return ok;
    if (cfg_is_on("fdrgn_write_rtm_view_to_disk") && current_snapshot_kind() != SNAPSHOT::FASTFORWARD)
        write_rtm_view_to_disk();
    return ok && finish_retime();
}

FITCC_TDC_UTILITY* FDRGN_EXPERT::load_retimer_timing()
{
    const bool safe_to_load = all_partitions_are_modifiable();
    const bool is_reusable = reuse_stored_timing_netlist(cfg_is_on("fit_retime_always_rebuild_netlist"), safe_to_load);
    const bool was_in_retimer_mode = FITCC_TDC_UTILITY::is_tdb_netlist_in_retimer_mode();
    fdrgn_debug_print(is_reusable ? "Getting tdc_utility using 'READ_FROM_DISK'"
                                  : "Getting tdc_utility using 'MUST_REFLECT_NETLIST_CHANGES'");
    if (!is_reusable) {
        FITCC_TDC_UTILITY::delete_tdb_netlist_from_disk();
        m_env->indicate_that_atom_netlist_is_modified();
    }

    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_retime: Getting TDB netlist");
    const FITCC_TDC_RETIMER_MODE retimer_mode;
    FITCC_TDC_UTILITY* timing = fdrgn_request_retimer_timing(
        m_env, is_reusable ? TDC_REQUEST_TYPE::READ_FROM_DISK : TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES);
    MSG_ASSERT_TEXT(m_env->get_tdc_utility_ptr() != nullptr, "m_env->get_tdc_utility_ptr() != nullptr");
    if (!was_in_retimer_mode)
        write_back_timing_netlist(safe_to_load);
    return timing;
}

bool FDRGN_EXPERT::do_retime()
{
    const double start = gen_get_current_time_seconds();
    fdrgn_log_cookie(m_env, "before do_retime cookie: %I64u", "Atom Netlist (Before Retimer)");

    FDRGN_RTM_ENV rtm_env;
    const SNAPSHOT kind = current_snapshot_kind();
    rtm_env.set_option(RTM_OPTION::EXPAND_LABS, cfg_is_on("fitcc_tdc_util_expand_labs_for_retimer", true));
    rtm_env.set_option(RTM_OPTION::HOLD_REPAIR_FOLLOWS, m_finalize_spar_flow && kind == SNAPSHOT::RETIMED);
    rtm_env.set_option(RTM_OPTION::HOLD_IS_REPAIRED, m_finalize_spar_flow && kind == SNAPSHOT::FINAL);
    const bool ok = rtm_env.create_rtm_utility()->run_retiming();

    post_message_and_free(fdrgn_msg_fitter_tessel_retimer_end(fdrgn_elapsed_since(start)));
    fdrgn_log_cookie(m_env, "after do_retime cookie: %I64u", "Atom Netlist (After Retimer)");
    return ok;
}

bool FDRGN_EXPERT::finish_retime()
{
    const bool taint_all = cfg_is_on("fit_post_retimer_global_taint", true);
    if (taint_all && cfg_is_on("fit_retime_destroy_tdc_before_hipi_router", true))
        m_env->delete_tdc_utility_completely();
    const bool ok = !cfg_is_on("fit_retime_run_hipi_router", true) || route_fabric_register_clocks(m_env);
    if (cfg_is_on("fdrgn_dump_post_retime_atmx"))
        m_design->dump_current_atom_netlist_to_atm_file(m_cmp->get_revision_name() + ".post_retime.atm");
    if (taint_all)
        m_env->indicate_that_atom_netlist_is_modified();
    if (cfg_is_on("fit_retime_ending_tdb_rebuild", true))
        m_env->get_tdc_utility_or_create_if_necessary();
    return ok;
}

// Every run starts from no skew at all, so that each one shows what RACAD alone makes of the design.
void FDRGN_EXPERT::do_debug_racad() const
{
    const double start = gen_get_current_time_seconds();
    fdrgn_debug_print("before do_debug_racad cookie: %I64u", m_design->get_cookie());
    MSG_ASSERT_TEXT(TDB_MANAGER::get()->get_tdb_netlist(), "tdb_netlist");
    TDB_MANAGER::get()->change_corner(TDB_CORNER::SLOW_HOT);

    TDC_INCR::print_fmax_across_loaded_corners("Pre-DEBUG-RACAD");
    TDC_SKEW_SCHEDULER racad;
    racad.collect_registers();
    TDC_SKEW_SCHEDULER::SETTINGS settings = racad.get_settings();
    settings.balance_slack = true;
    settings.limit_skew = true;
    settings.start_from_present = false;
    settings.router_mode = cfg_is_on("fdrgn_debug_run_racad_router_mode");
    racad.set_settings(settings);
    racad.annotate_skews();
    TDC_INCR::print_fmax_across_loaded_corners("DEBUG-RACAD");
    fdrgn_debug_print("DEBUG-RACAD elapsed time = %s", fdrgn_elapsed_since(start));

    const int additional_runs = cfg_get_int_value("fdrgn_debug_run_additional_racad_calls");
    for (int run = 1; run <= additional_runs; ++run) {
        const double run_start = gen_get_current_time_seconds();
        const std::string label = "DEBUG-RACAD-" + std::to_string(run);
        racad.annotate_skews();
        TDC_INCR::print_fmax_across_loaded_corners(label);
        fdrgn_debug_print("%s elapsed time = %s", label, fdrgn_elapsed_since(run_start));
    }
    tdc_get_accessories()->drop_annotations();
    fdrgn_debug_print("after do_debug_racad cookie: %I64u", m_design->get_cookie());
}
