// What finishes a fit after hold repair and post-route synthesis.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_qhd_wirelut.h"
#include "platform/inert/netlist_passes.h"
#include "platform/inert/programming_data.h"
#include "platform/project/qhd_design.h"

namespace {

void convert_lcells_to_logic_modules(const FITCC_ENV* env)
{
    for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
        if (partition->is_modifiable())
            LALE_ATOM_CONVERTER_KR().convert_lcell_to_lm();
    env->get_design()->load_basic_atom_information();
}

void rebuild_and_check_port_maps(FITCC_ENV* env)
{
    if (cfg_is_on("fitcc_rebuild_u2b_bcm_netlist", true)) {
        env->run_u2b2_postfit();
        if (cfg_is_on("u2b2_generate_a2c_directives", true))
            A2C_DIRECTIVE_GENERATOR().generate_directives();
    }
    if (cfg_is_on("u2b2_run_post_fit_checks", true))
        U2B2_CHECK_OP().work();
}

void record_programming_data(const FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "post_finalize_pr_stuff");
    FITCC_QHD_PR_UTILITY::get_existing_instance()->run_post_fit_operations();
    FITCC_DESIGN_HASH_UTILITY::apply_design_hash();
    env->get_design()->set_post_fit_atom_bit_info();
    FITCC_ASD_UTILITY::record_used_tiles();
}

void verify_dont_touch_atoms(const FITCC_ENV* env)
{
    if (!cfg_is_on("amm_run_post_fit_check") || !env->tdc_is_on())
        return;
    const GEN_PROFILE_SCOPE scope("FDRGN", "AMM Post-fit check");
    env->get_atom_mod_drc()->verify_dont_touch();
}

} // namespace

void FDRGN_EXPERT::do_post_finalize_ops(bool ok)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::do_post_finalize_ops", POSTFIT_GROUP);
    if (!ok)
        return;
    fdrgn_debug_print("Performing all post finalize operations...");

    if (is_hold_repair_enabled() && cfg_is_on("fit_finalize_runs_parasitics_hold_fixing", true))
        FDRGN_FINALIZE_PARASITICS::run(m_env, {}, 0);
    if (fdrgn_do_lcell_to_lm_conversion())
        convert_lcells_to_logic_modules(m_env);
    fdrgn_optimize_tbff(m_env);
    if (!is_ea_flow())
        rebuild_and_check_port_maps(m_env);
    record_programming_data(m_env);
    verify_dont_touch_atoms(m_env);
    fdrgn_check_fanout_limits(m_env);
    do_common_post_route_post_finalize_ops(ok);
}

void FDRGN_EXPERT::do_common_post_route_post_finalize_ops(bool ok)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "do_common_post_route_post_finalize_ops");
    if (ok)
        FITCC_QHD_WIRELUT::backannotate_wireluts();
}

bool FDRGN_EXPERT::post_fit_dat_refresh()
{
    if (!m_env->has_rtm_env())
        return true;
    if (cfg_is_on("fdrgn_enable_post_fit_dat_refresh")) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Post-Fit DAT Refresh");
        m_env->indicate_that_atom_netlist_is_modified();
        m_env->get_tdc_utility_or_create_if_necessary();
    }
    return !cfg_is_on("fitcc_enable_post_route_rtm") || do_retime();
}

void FDRGN_EXPERT::generate_single_pti_dump_design_snapshot()
{
    constexpr std::string_view DUMP_SWITCH = "pti_dump_design_snapshot";
    if (!cfg_is_on("generate_single_pti_dump_design_snapshot"))
        return;
    fdrgn_debug_print("generate_single_pti_dump_design_snapshot set, enabling pti_dump_design_snapshot");
    if (cfg_is_on(DUMP_SWITCH))
        return;
    cfg_set_on(DUMP_SWITCH);
    m_env->get_tdc_utility_or_create_if_necessary();
    cfg_set_off(DUMP_SWITCH);
}
