#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"
#include "fitter/fdrgn/delay_chains/fdrgn_pll_delay_chains_op.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/fmain_vpr_facade.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/netlist_passes.h"
#include "platform/inert/periphery.h"
#include "platform/project/qhd_design.h"

#include <algorithm>

namespace {

bool any_partition_lacks_routing(const std::vector<QHD_PARTITION*>& partitions)
{
    return !std::all_of(partitions.begin(), partitions.end(), std::mem_fn(&QHD_PARTITION::has_routing));
}

void release_router()
{
    if (!cfg_is_on("fdrgn_route_unload_vpr_after_run_vpr", true))
        return;
    fdrgn_debug_print("Unloading VPR in route after run_vpr.");
    if (FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade())
        vpr->unload();
}

bool repopulate(FITCC_ENV* env)
{
    if (cfg_is_on("fdrgn_router_repop", HIPI::is_hipi_family(env->get_base_family_code())))
        FDRGN_RETIMER::retimer_merge_hipis(env);
    return FDRGN_RETIMER::retimer_prep_update_netlist_for_depopulation(true, env);
}

void program_clock_skew(const FITCC_ENV* env)
{
    const FSAC_PROGRAMMABLE_CLOCK_SKEW_OP skew;
    if (cfg_is_on("fdrgn_post_fit_apply_clk_delay_chain_settings"))
        skew.work(CLOCK_SKEW_OPERATION::APPLY_SETTINGS);
    else if (cfg_is_on("fdrgn_post_fit_apply_ksf_clk_delay_chain_settings"))
        skew.work(CLOCK_SKEW_OPERATION::APPLY_ASSIGNMENTS);
    else if (cfg_is_on("fdrgn_run_prog_clk_skew_optimization") && env->tdc_is_on())
        skew.work(CLOCK_SKEW_OPERATION::OPTIMIZE);
}

void run_auto_delay_chains(FITCC_ENV* env)
{
    const bool is_blocked = env->get_eco()->is_eco_compile() && !cfg_is_on("force_auto_delay_chain_in_eco");
    if (!cfg_is_on("fitcc_run_auto_delay_chain") || is_blocked)
        return;
    const bool ok = FDRGN_DELAY_CHAIN_OP(env).work(DELAY_CHAIN_STEP::AUTO_DELAY_CHAINS);
    fdrgn_debug_print(ok ? "* END Auto Delay Chain : SUCCESS!!!" : "* END Auto Delay Chain : FAILED");
}

void deskew_transceivers(FITCC_ENV* env)
{
    const FAMILY family = env->get_base_family_code();
    if (family == FAMILY::KR && cfg_is_on("fdrgn_enable_hssi_kr_tx_deskew_op", true)) {
        if (const HSSI_KR_TX_DESKEW_OP deskew; deskew.init())
            deskew.work();
    } else if (family != FAMILY::QZ && cfg_is_on("fdrgn_enable_hssi_vh_tx_deskew_op", true)) {
        if (const HSSI_VH_TX_DESKEW_OP deskew; deskew.init()) {
            env->get_tdc_utility_or_create_if_necessary();
            deskew.work();
        }
    }
}

} // namespace

bool FDRGN_EXPERT::route()
{
    if (FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter())
        return true;
    const double start = gen_get_current_time_seconds();
    const bool is_fixup = RAPID_RECOMPILE_OP::is_recompile_place_fixup_flow();
    const bool is_fixup_with_synthesis = is_fixup && RAPID_RECOMPILE_OP::is_recompile_place_fixup_bsyn();
    fdi_preload_timing_model();

    bool ok = apply_taps_before_routing() && (!is_fixup || PCC_PERIPH_FLOW::late_place_load());
    m_env->run_u2b2();
    ok = ok && run_vpr(is_fixup ? VPR_RUN::FIXUP : VPR_RUN::ROUTE,
                       is_fixup_with_synthesis ? VPR_RUN_MODE::FIXUP : VPR_RUN_MODE::ROUTE);
    release_router();
    ok = do_post_route_ops(ok);

    if (fdrgn_bbic_is_active() ||
        (is_vh_family(family()) && any_partition_lacks_routing(QHD_DESIGN::current().partitions())))
        bbic_push_routing_to_partitions();
    post_message_and_free(fdrgn_msg_fitter_routing_end(fdrgn_elapsed_since(start)));
    return ok;
}

bool FDRGN_EXPERT::apply_taps_before_routing()
{
    FITCC_TAP_CHANGES changes;
    const bool ok = m_env->get_netlist_reuse_utility()->process_postfit_scopelink_assignments_if_necessary(changes);
    if (changes.periphery_changed) {
        MSG_ASSERT_TEXT(changes.netlist_changed, "netlist_changed");
        perform_port_translation();
    }
    return ok;
}

bool FDRGN_EXPERT::do_post_route_ops(bool ok)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::do_post_route_ops", POSTFIT_GROUP);
    fdrgn_debug_print("Performing all post place and route operations...");
    dump_netlist("fitcc_dump_netlist_before_fitter_post_operations", "before_fitter_post_operations");
    m_env->report_fitter_status(0, FITTER_STAGE::POST_FIT);
    fdrgn_debug_print("FDRGN_EXPERT::fitter_post_operations()");
    MEM_MANAGER::check_memory_guards();

    if (is_fabric_family()) {
        m_env->enable_u2b2_routing(true);
        m_env->indicate_that_atom_netlist_is_modified();
    }
    generate_single_pti_dump_design_snapshot();
    if (ok)
        refresh_routed_design();
    do_common_post_route_post_finalize_ops(ok);

    MEM_MANAGER::check_memory_guards();
    m_env->report_fitter_status(95, FITTER_STAGE::POST_FIT);
    return ok;
}

void FDRGN_EXPERT::refresh_routed_design()
{
    if (is_fabric_family() && cfg_is_on("fdrgn_enable_post_repop_auto_dc", true))
        fdrgn_auto_delay_chain_work(m_env);
    if (cfg_is_on("fdrgn_fit_route_ending_run_u2b2_postfit")) {
        if (cfg_is_on("fitcc_rebuild_u2b_bcm_netlist", true))
            m_env->run_u2b2_postfit();
        if (cfg_is_on("u2b2_run_post_fit_checks", true))
            U2B2_CHECK_OP().work();
    }
    if (cfg_is_on("u2b2_generate_a2c_directives", true))
        A2C_DIRECTIVE_GENERATOR().generate_directives();
    if (cfg_is_on("fdrgn_fit_route_ending_tdc_rebuild", CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled()))
        fdrgn_request_retimer_timing(m_env, TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES);
}

bool FDRGN_POSTROUTE_OPS::run_route_stage_ops(bool skip_repopulation)
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT_TEXT(env, "m_env");

    const bool ok = skip_repopulation || repopulate(env);
    env->indicate_that_atom_netlist_is_modified();
    program_clock_skew(env);
    run_auto_delay_chains(env);
    CIO::translate_current_strengths();
    if (cfg_is_on("fitcc_pll_delay_chain_opt_post_fit", true) && !cfg_is_on("vormlin_compile_with_router_fixup"))
        FDRGN_PLL_DELAY_CHAINS_OP(env).work();
    FSAC_FF_POWER_UP_OP().work(POWER_UP_STEP::AFTER_ROUTING);
    if (env->tdc_is_on())
        deskew_transceivers(env);
    return ok;
}

void FDRGN_POSTROUTE_OPS::reset_rapid_recompile_to_current()
{
    RAPID_RECOMPILE_OP::reset_rapid_recompile_to_current();
}
