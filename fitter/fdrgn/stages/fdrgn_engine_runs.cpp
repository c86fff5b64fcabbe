// The driver's side of every run of the placer and router.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fitcc_qhd_wirelut.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/fmain_vpr_facade.h"
#include "platform/fitter/packing/io_clock_budget.h"
#include "platform/fitter/process_info.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/periphery.h"
#include "platform/inert/programming_data.h"

#include <utility>

namespace {

bool l_ble_synthesis_has_begun = false;

// There is none after finalize, nor in a stagebench flow.
FMAIN_VPR_FACADE& facade()
{
    FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade();
    MSG_ASSERT(vpr);
    return *vpr;
}

bool is_placement_refused()
{
    return gen_debug_is_customer_build() && !facade().is_advanced_physical_optimization_enabled() &&
           !RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow();
}

bool run_selected(FMAIN_VPR_FACADE& vpr, VPR_RUN run, VPR_RUN_MODE mode)
{
    switch (run) {
    case VPR_RUN::PLACE: {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Place Core");
        return vpr.place();
    }
    case VPR_RUN::ROUTE: {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Route Core");
        vpr.prepare_route();
        return vpr.route();
    }
    case VPR_RUN::FINALIZE: {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Finalize Core");
        vpr.prepare_finalize();
        return vpr.finalize();
    }
    case VPR_RUN::FIXUP:
        if (mode == VPR_RUN_MODE::FIXUP)
            return vpr.run_fixup();
        vpr.prepare_fixup_route();
        return vpr.route();
    }
    MSG_FATAL("must run at least one place, route, or finalize");
}

bool run_engine(VPR_RUN run, VPR_RUN_MODE mode)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "run_vpr", VPR_GROUP);
    FMAIN_VPR_FACADE& vpr = facade();
    vpr.begin_run(mode);
    const bool ok = run_selected(vpr, run, mode);
    vpr.end_run(mode);
    return ok;
}

bool run_engine_after_placement()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "run_post_place_operation", VPR_GROUP);
    facade().begin_run(VPR_RUN_MODE::POST_PLACE);
    return facade().post_place_operation();
}

void vpr_postlude(bool ok, FITCC_INCREMENTAL_UTILITY* reuse_utility)
{
    fdrgn_report_test_status("KFIT_VPR_STATUS", ok);
    reuse_utility->show_locked_nodes(ok);
}

} // namespace

bool FDRGN_EXPERT::vpr_prelude(FITCC_INCREMENTAL_UTILITY* reuse_utility)
{
    if (!m_is_eco_compile) {
        if (reuse_utility->is_empty_flow_enabled())
            reuse_utility->hide_locked_nodes();
        reuse_utility->create_postfit_rcf();
        reuse_utility->save_rcf_for_retry();
    }
    if (cfg_is_on("fitcc_destroy_softlocks_before_vpr", true))
        m_design->destroy_all_softlocked_constraints();
    if (!FITCC_QHD_WIRELUT::constrain_wireluts())
        return false;
    if (!is_vh_family(family()) || CCLK::init_pr())
        return true;
    fdrgn_debug_print("CCLK::init_pr failed in vpr_prelude");
    return false;
}

bool FDRGN_EXPERT::run_vpr(VPR_RUN run, VPR_RUN_MODE mode)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::run_vpr", VPR_GROUP);
    FITCC_INCREMENTAL_UTILITY* reuse_utility = m_env->get_netlist_reuse_utility();
    const bool prelude_ok = vpr_prelude(reuse_utility);

    bool ok = prelude_ok;
    if (ok && m_skip_vpr) {
        post_message_and_free(fdrgn_msg_fitcc_eco_skip_vpr_on());
    } else if (ok) {
        if (run == VPR_RUN::PLACE && is_placement_refused()) {
            post_message_and_free(fdrgn_msg_fdrgn_apl_not_enabled());
            return false;
        }
        ok = run_engine(run, mode);
    }

    if (!ok) {
        fdrgn_debug_print("Failed in FDRGN_EXPERT::run_vpr() because");
        fdrgn_debug_print(prelude_ok ? "run_vpr() failed" : "vpr_prelude failed");
    }
    fdrgn_debug_print("Finished placement and routing.");
    vpr_postlude(ok, reuse_utility);
    return ok;
}

bool FDRGN_EXPERT::global_route()
{
    return facade().global_route();
}

void FDRGN_EXPERT::unload_vpr()
{
    fdrgn_debug_print("Unloading VPR.");
    if (FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade()) {
        vpr->unload();
        FMAIN_ENV::clear_vpr_facade();
    }
    PTI_DEM::shutdown();
}

bool FDRGN_EXPERT::post_place_operation()
{
    return FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter() || run_post_place_operation();
}

bool FDRGN_EXPERT::run_post_place_operation()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::run_post_place_operation", VPR_GROUP);
    FITCC_INCREMENTAL_UTILITY* reuse_utility = m_env->get_netlist_reuse_utility();
    const bool prelude_ok = vpr_prelude(reuse_utility);
    MSG_ASSERT(!m_skip_vpr);

    const bool ok = run_engine_after_placement() && prelude_ok;
    if (!ok) {
        fdrgn_debug_print("Failed in FDRGN_EXPERT::run_post_place_operation() because");
        fdrgn_debug_print(prelude_ok ? "post_place_operation() failed" : "vpr_prelude failed");
    }
    fdrgn_debug_print("Finished post placement operation.");
    vpr_postlude(ok, reuse_utility);
    return ok;
}

bool FDRGN_EXPERT::bsyn(std::string_view step)
{
    MSG_ASSERT(!m_skip_vpr);
    FMAIN_VPR_FACADE& vpr = facade();
    if (!std::exchange(l_ble_synthesis_has_begun, true))
        vpr.begin_run(VPR_RUN_MODE::BLE_SYNTHESIS);
    vpr.run_bsyn_step(step);
    if (step == "vpr_postlude") {
        fdrgn_debug_print("Finished BLE synthesis.");
        vpr_postlude(true, m_env->get_netlist_reuse_utility());
    }
    return true;
}

bool FDRGN_EXPERT::run_route_fixup_iteration(bool unload_first, bool& changed, bool& converged)
{
    m_env->run_u2b2();
    FITCC_INCREMENTAL_UTILITY* reuse_utility = m_env->get_netlist_reuse_utility();
    bool ok = vpr_prelude(reuse_utility);
    if (ok) {
        FMAIN_VPR_FACADE& vpr = facade();
        if (unload_first)
            vpr.unload();
        vpr.begin_run(VPR_RUN_MODE::FIXUP);
        ok = vpr.route_fixup_iteration(changed, converged);
        vpr.end_run(VPR_RUN_MODE::FIXUP);
    }
    vpr_postlude(ok, reuse_utility);
    return ok;
}

bool FDRGN_EXPERT::bsyn_post_route_fixup_iter(bool keep_rapid_recompile_state, bool unload_first, bool& changed,
                                              bool& converged)
{
    constexpr std::string_view TAINTER_SWITCH = "tdc_turn_off_auto_tainter_for_bsyn_fixup";
    changed = converged = false;
    const double start = gen_get_current_time_seconds();
    if (cfg_is_on(TAINTER_SWITCH, true))
        cfg_set_off("tdc_use_auto_tainter");

    bool ok = true;
    if (!keep_rapid_recompile_state)
        RAPID_RECOMPILE_OP::reset_rapid_recompile_to_current();
    else if (is_fabric_family())
        lchip_unroute_rowclocks();
    else
        ok = PCC_PERIPH_FLOW::late_place_load();
    ok = do_post_route_ops(ok && run_route_fixup_iteration(unload_first, changed, converged));

    post_message_and_free(fdrgn_msg_fitter_routing_end(fdrgn_elapsed_since(start)));
    if (cfg_is_on(TAINTER_SWITCH, true))
        cfg_set_on("tdc_use_auto_tainter");
    return ok;
}
