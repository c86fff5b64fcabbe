#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"
#include "fitter/fdrgn/delay_chains/fdrgn_pll_delay_chains_op.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_merge_op.h"
#include "fitter/fdrgn/dsp/fdrgn_mac_sign_extension.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/netlist/fdrgn_resyn.h"
#include "fitter/fdrgn/periphery/fdrgn_periphery_to_core_placement.h"
#include "fitter/fdrgn/periphery/fdrgn_port_translation.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_incremental_utility.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/legality_checks.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/fitter_utilities.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/netlist_passes.h"
#include "platform/inert/periphery.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"

namespace {

// A stagebench flow has no such utility.
void load_signal_activity()
{
    const FITCC_PDC_UTILITY* pdc = FMAIN_ENV::get_fmain_pdc_utility();
    if (pdc && pdc->extra_effort_pdc_is_on())
        pdc->load_signal_activity_data();
}

void deskew_transceivers_early(FITCC_ENV* env)
{
    static const bool deskew_vh = cfg_is_on("fdrgn_enable_hssi_vh_tx_deskew_op_post_fpp", true);
    const FAMILY family = env->get_base_family_code();
    if (family == FAMILY::KR) {
        if (const HSSI_KR_TX_DESKEW_OP deskew; deskew.init())
            deskew.work();
    } else if (family != FAMILY::QZ && deskew_vh) {
        if (const HSSI_VH_TX_DESKEW_OP deskew; deskew.init()) {
            env->get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                        INVOKE_MODE::ESTIMATED_DELAYS);
            deskew.work();
        }
    }
}

bool merge_macs(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "MAC Merge Op");
    return FDRGN_MAC_MERGE_OP(env, false).work();
}

bool sign_extend_macs(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "MAC Sign Extension");
    return FDRGN_MAC_SIGN_EXTENSION(env).work();
}

bool check_mac_locations(const FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "MAC Loc Check");
    if (FITCC_MAC_LOCATION_CHECK::check_legality(env, "last"))
        return true;
    fdrgn_debug_print("FITCC_MAC_LOCATION_CHECK('last') failed");
    return false;
}

bool is_raw_iopll(const CDB_ATOM_NODE* atom)
{
    const auto is_connected = [atom](INPUT_PORT port) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
        return iterm && iterm->is_connected();
    };
    return atom->is(ATOM_TYPE::IOPLL) &&
           !(is_connected(INPUT_PORT::PLL_PERMIT_CALIBRATION) && is_connected(INPUT_PORT::PLL_CORE_REFCLK));
}

bool translates_ports_before_placement(FAMILY family)
{
    return is_vh_family(family) || family == FAMILY::KR;
}

} // namespace

bool FDRGN_EXPERT::place()
{
    if (FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter())
        return true;
    fdi_preload_timing_model();
    return place_pre_vpr() && run_vpr(VPR_RUN::PLACE, VPR_RUN_MODE::PLACE) &&
           (translates_ports_before_placement(family()) || perform_port_translation());
}

bool FDRGN_EXPERT::place_pre_vpr()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::place_pre_vpr", PREFIT_GROUP);
    m_env->report_fitter_status(60, FITTER_STAGE::PREPARATION);

    bool ok = PCC_PERIPH_FLOW::early_place_load();
    if (ok)
        load_signal_activity();
    ok = ok && process_delay_chains_post_fpp();
    if (cfg_is_on("enable_prefit_legality_checks"))
        ok = ok && check_prefit_ale_legality();
    ok = ok && run_mac_ops();
    ok = ok && run_prefit_netlist_check();
    ok = ok && prepare_qic();
    ok = ok && adjust_ram_ports();
    ok = ok && count_lcells_after_prefit();
    ok = ok && cut_validate_location_assignments(m_env);
    if (translates_ports_before_placement(family()))
        ok = ok && perform_port_translation();
    ok = ok && check_raw_iopll_wysiwygs();
    if (cfg_is_on("early_retiming_in_place_pre_vpr"))
        ok = ok && fdrgn_retime_early_and_depopulate(m_env);
    ok = ok && run_resyn();
    ok = ok && perform_lutrom_fixup();

    return end_fitter_preparation(ok);
}

bool FDRGN_EXPERT::process_delay_chains_post_fpp()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Process delay chains (2)");
    FDRGN_DELAY_CHAIN_OP chains(m_env);
    bool ok = chains.work(DELAY_CHAIN_STEP::READ_USER_INFO_POST_FPP) &&
              chains.work(DELAY_CHAIN_STEP::VALIDATE_CHAIN_INFO) &&
              chains.work(DELAY_CHAIN_STEP::VALIDATE_TO_OTHER_ASSIGNMENTS);
    if (cfg_is_on("fitcc_pll_delay_chain_opt_post_fpp", true))
        ok = ok && FDRGN_PLL_DELAY_CHAINS_OP(m_env).work();
    if (m_env->tdc_is_on())
        deskew_transceivers_early(m_env);
    return ok;
}

bool FDRGN_EXPERT::run_mac_ops()
{
    const bool is_allowed = fdrgn_is_mac_merge_allowed();
    bool ok = !is_allowed || cfg_is_on("fitcc_mac_merge_skip") || merge_macs(m_env);
    ok = ok && (cfg_is_on("fsac_mac_width_adjust_skip") || sign_extend_macs(m_env));
    if (ok && is_allowed && !cfg_is_on("fitcc_mac_location_check_skip"))
        return check_mac_locations(m_env);
    fdrgn_debug_print("skipping FSAC_MAC_LOCATION_CHECK('last')");
    return ok;
}

bool FDRGN_EXPERT::run_resyn()
{
    return FDRGN_RESYN_WRAPPER::run(m_cmp, m_env, false);
}

bool FDRGN_EXPERT::prepare_qic()
{
    const bool ok = m_env->get_netlist_reuse_utility()->create_postfit_rcf();
    fdrgn_debug_print("prepare_qic %s", ok ? "passed" : "failed");
    return ok;
}

bool FDRGN_EXPERT::check_raw_iopll_wysiwygs() const
{
    if (!is_vh_family(family()) || !HDB_OPTION::is_on(PROJECT_OPTION::CHECK_RAW_IOPLL) ||
        cfg_is_on("allow_raw_iopll_wysiwyg"))
        return true;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (is_raw_iopll(atom)) {
            post_message_and_free(fdrgn_msg_fdrgn_illegal_raw_iopll(atom->get_string_hpath()));
            return false;
        }
    }
    return true;
}

bool FDRGN_EXPERT::check_prefit_ale_legality() const
{
    if (cfg_is_on("fitcc_skip_prefit_ale_check"))
        return true;
    fdrgn_debug_print("Starting FITCC_CHECK_LCELL_LEGALITY_OP::check_netlist_lcells_prefit at end of pre-fitter");
    const GEN_PROFILE_SCOPE scope("FDRGN", "Check ALE Legality");
    if (FITCC_CHECK_LCELL_LEGALITY_OP(m_env).check_netlist_lcells_prefit())
        return true;
    fdrgn_debug_print("FITCC_CHECK_LCELL_LEGALITY_OP operation failed");
    return false;
}

bool FDRGN_EXPERT::run_u2b2_prefit()
{
    if (!FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter())
        return m_env->run_u2b2_prefit();
    fdrgn_debug_print("RAPID RECOMPILE is skipping FDRGN_EXPERT::run_u2b2_prefit and re-using previous U2B2 model");
    U2B2_CONFIG_CREATOR_MODULE::set_atom_locations();
    return true;
}

bool FDRGN_EXPERT::perform_p2c()
{
    if (FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter() ||
        !cfg_is_on("fdrgn_perform_p2c_c2p_auto", true))
        return true;
    FDRGN_PERIPHERY_TO_CORE_PLACEMENT placement(m_env);
    return placement.run_uib_esram_c2p() && placement.run_p2c_c2p_register_placement();
}

bool FDRGN_EXPERT::perform_port_translation()
{
    if (!fdrgn_family_translates_ports(family()) || !cfg_is_on("fdrgn_perform_port_translation", true))
        return true;
    const GEN_PROFILE_SCOPE scope("FDRGN", "Port Translation", VPR_GROUP);
    FDRGN_PORT_TRANSLATION(m_env).run();
    return true;
}

bool FDRGN_EXPERT::perform_user_logic_duplication()
{
    return FITCC_USER_ATOM_DUP().work();
}
