// Fitter preparation: it begins before planning, and ends with the pre-processing of the place stage.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/delay_chains/fdrgn_delay_chain_op.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/netlist/fdrgn_chain_loc_propagate_op.h"
#include "fitter/fdrgn/netlist/fdrgn_prefit_netlist_check_op.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_lutram_conversion_op.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/legality_checks.h"
#include "platform/fitter/packing/fsac_netlist_adjust_ops.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/netlist_passes.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/project/assignments.h"

#include <algorithm>

namespace {

bool run_global_asgn_op()
{
    if (FSAC_GLOBAL_ASGN_OP().work())
        return true;
    fdrgn_debug_print("Failed FSAC_GLOBAL_ASGN_OP");
    return false;
}

// An input that is tied, here or in a partition above, has its level and counts as sourced.
bool is_unsourced(const CDB_ATOM_ITERM* iterm)
{
    while (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL)) {
        if (!source->get_my_node()->is_hierarchy_boundary())
            return false;
        iterm = cdb_hier_get_equivalent_iterm(source);
        if (!iterm)
            return true;
    }
    return !iterm->is_vcc_or_gnd();
}

bool fdrgn_is_lutrom_candidate(const CDB_ATOM_NODE* atom)
{
    if (!atom->is_lutram() || atom->get_string_hpath().find("FITTER_CREATED_MLAB_CELL") == std::string::npos)
        return false;
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(INPUT_PORT::LUTRAM_WRITE_CLOCK);
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(INPUT_PORT::LUTRAM_WRITE_ENABLE);
    return !clock || !clock->is_connected() || clock->is_vcc_or_gnd() || (enable && enable->is_gnd());
}

bool serves_only_writing(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_used_as(INPUT_PORT::PORTADATAIN) || iterm->is_used_as(INPUT_PORT::LUTRAM_BYTE_ENABLE) ||
           iterm->is_used_as(INPUT_PORT::RAM_ADDRESS_STALL);
}

void strip_write_inputs(const CDB_ATOM_NODE* rom, AMM_ATOM_MOD_UTILITY& amu)
{
    for (CDB_ATOM_ITERM* iterm : rom->iterms()) {
        if (!iterm->is_connected() || !serves_only_writing(iterm))
            continue;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        amu.disconnect_iterm(iterm);
        if (source && !source->has_fanout() && CUT_ATOM_UTIL::is_hipi_marked_reg(source->get_my_node()))
            amu.delete_atom(source->get_my_node());
    }
}

} // namespace

bool FDRGN_EXPERT::process_design_without_device()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPORT::process_design_without_device", PREFIT_GROUP);
    m_env->report_fitter_status(0, FITTER_STAGE::PREPARATION);
    m_preparation_start_time = gen_get_current_time_seconds();
    return !has_new_errors() && prefit_sanity_checks() && modify_design_without_device();
}

void FDRGN_EXPERT::log_initial_netlist() const
{
    fdrgn_log_cookie(m_env, "Initial fitcc netlist cookie: %llu", "Atom Netlist (Initial fitcc)");
    dump_netlist("fitcc_dump_pre_fit_netlist", "pre_fit_netlist");
}

bool FDRGN_EXPERT::prefit_sanity_checks()
{
    log_initial_netlist();
    MSG_ASSERT_TEXT(cut_sanity_check_latch_info(*m_env->get_atom_netlist()),
                    "Circuit has insane latches at the beginning of the fitter");
    CUT_UTIL::report_migration_io_info();
    if (!cfg_is_on("amm_run_post_fit_check"))
        return true;
    if (!m_env->tdc_is_on()) {
        fdrgn_debug_print("The AMM post-fit checker will not run because TDC is off.");
        return true;
    }
    const FITCC_TDC_UTILITY* tdc_utility = m_env->get_tdc_utility_or_create_if_necessary(
        TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES, INVOKE_MODE::ESTIMATED_DELAYS);
    MSG_ASSERT_TEXT(tdc_utility, "tdc_utility");
    m_env->get_atom_mod_drc()->refresh_if_necessary(tdc_utility);
    m_env->get_atom_mod_drc()->build_dont_touch_verification_sets();
    return true;
}

bool FDRGN_EXPERT::modify_design_without_device()
{
    if (RAPID_RECOMPILE_OP::is_skipping_to_finalize()) {
        fdrgn_debug_print("RR skip-to-finalize flow is skipping FDRGN_EXPERT::modify_design_without_device!");
        return true;
    }
    ground_unsourced_blackbox_iterms();
    FSAC_FF_POWER_UP_OP().work(POWER_UP_STEP::BEFORE_FIT);
    bool ok = FSAC_PRE_FIT_NETLIST_ADJUST_OP().work();
    if (is_vh_family(family()) || cfg_is_on("fdrgn_use_global_asgn_op"))
        ok = ok && run_global_asgn_op();
    if (ok && !m_skip_vpr) {
        FDRGN_DELAY_CHAIN_OP chains(m_env);
        ok = chains.work(DELAY_CHAIN_STEP::READ_USER_INFO) && chains.work(DELAY_CHAIN_STEP::VALIDATE_CHAIN_INFO);
    }
    ok = ok && FSAC_METASTABLE_FF_CONVERSION_OP().work();
    return ok && fdrgn_propagate_chain_assignments(m_env);
}

bool FDRGN_EXPERT::ground_unsourced_blackbox_iterms()
{
    const auto amu = m_env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    for (const CDB_ATOM_NODE* box : m_env->get_atom_netlist()->modifiable_nodes(CDB_TRAVERSE::HIERARCHICAL)) {
        if (!box->is_box())
            continue;
        fdrgn_debug_print("Grounding unsourced iterms on blackbox %s", box->get_string_hpath());
        for (CDB_ATOM_ITERM* iterm : box->iterms()) {
            if (!is_unsourced(iterm))
                continue;
            fdrgn_debug_print("...Grounding iterm %s", box->as_box()->get_port_name(iterm));
            amu->disconnect_iterm(iterm, CONNECT_STATE::GND);
        }
    }
    return true;
}

bool FDRGN_EXPERT::check_constraint_legality()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::check_constraint_legality", PREFIT_GROUP);
    m_env->report_fitter_status(5, FITTER_STAGE::PREPARATION);
    return FITCC_MAC_LOCATION_CHECK::check_legality(m_env, "first") && FSAC_RAM_LOCATION_CHECK::check_legality(m_env);
}

bool FDRGN_EXPERT::convert_lutram()
{
    return FDRGN_LUTRAM_CONVERSION_OP(m_env).work();
}

bool FDRGN_EXPERT::run_prefit_netlist_check()
{
    if (fdrgn_bbic_is_active()) {
        fdrgn_debug_print("Skipped VH prefit netlist check because BBIC is active");
        return true;
    }
    if (!cfg_is_on("enable_vh_prefit_netlist_check")) {
        fdrgn_debug_print("Skipped VH prefit netlist check!! Enable it using ini enable_vh_prefit_netlist_check=on");
        return true;
    }
    fdrgn_debug_print("Starting FDRGN_PREFIT_NETLIST_CHECK_OP::work at end of pre-fitter");
    const GEN_PROFILE_SCOPE scope("FDRGN", "Check Netlist Legality");
    if (FDRGN_PREFIT_NETLIST_CHECK_OP(m_env).work())
        return true;
    fdrgn_debug_print("FDRGN_PREFIT_NETLIST_CHECK_OP operation failed");
    return false;
}

bool FDRGN_EXPERT::adjust_ram_ports() const
{
    if (m_skip_vpr)
        return true;
    if (cfg_is_on("fitcc_add_ground_address_lines_to_ram_op", family() != FAMILY::KR)) {
        const GEN_PROFILE_SCOPE scope("FDRGN", "Add GND Addr lines to RAM");
        if (!FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP().work()) {
            fdrgn_debug_print("FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP operation failed");
            return false;
        }
    }
    if (cfg_is_on("fitcc_disable_data_demux"))
        return true;
    const GEN_PROFILE_SCOPE scope("FDRGN", "DUP Ram signals");
    return FSAC_RAM_DUP_DATA_OP().work();
}

bool FDRGN_EXPERT::count_lcells_after_prefit() const
{
    fdrgn_debug_print("Counting number of lcells after fitter pre-processing...");
    const std::vector<CDB_ATOM_NODE*> atoms = m_env->get_atom_netlist()->nodes();
    const auto count = std::count_if(atoms.begin(), atoms.end(), std::mem_fn(&CDB_ATOM_NODE::is_lcell));
    fdrgn_debug_print("num_lcells_after_prefit= %i", count);
    fdrgn_debug_print("num_lcell_combs_after_prefit= %i", count);

    const bool stop = cfg_is_on("debug_stop_after_prefit");
    if (stop)
        fdrgn_debug_print("****** Stopping after prefit as per INI config *******");
    MEM_MANAGER::check_memory_guards();
    return !stop;
}

bool FDRGN_EXPERT::perform_lutrom_fixup()
{
    if (!acf_variable_includes_family(PROJECT_OPTION::PREFIT_RESYNTHESIS, family()) ||
        !HDB_OPTION::is_on(PROJECT_OPTION::PREFIT_RESYNTHESIS) ||
        !cfg_is_on("fdrgn_perform_lutram_conversion_at_plan", true))
        return true;

    dump_netlist("dump_lutrom_fixup", "pre_lutrom_fixup_netlist");
    const auto amu = m_env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->modifiable_nodes())
        if (fdrgn_is_lutrom_candidate(atom))
            strip_write_inputs(atom, *amu);
    dump_netlist("dump_lutrom_fixup", "post_lutrom_fixup_netlist");
    return true;
}

bool FDRGN_EXPERT::end_fitter_preparation(bool ok)
{
    fdrgn_report_test_status("KFIT_PREP_STATUS", ok);
    m_design->write_user_location_constraints_to_db();
    m_env->get_atom_mod_drc()->write_cached_atom_mod_info(nullptr);
    m_env->get_atom_netlist()->get_namespace().post_process_wildcard(false);
    fdrgn_log_cookie(m_env, "Final fitcc prefit netlist cookie: %llu", "Atom Netlist (Post Pre-Fitter)");
    dump_netlist("fitcc_dump_post_fit_prep_netlist", "post_fit_prep");
    if (cfg_is_on("fitcc_dump_pre_fit_user_location_constraints")) {
        fdrgn_debug_print("Dumping pre-fit user location constraints...");
        m_design->dump_user_location_constraints("fitcc_pre_fit_user_location_constraints.echo");
    }

    m_env->report_fitter_status(100, FITTER_STAGE::PREPARATION);
    fdrgn_debug_print("Finished fitter preparation.");
    if (const std::optional<double> start = std::exchange(m_preparation_start_time, std::nullopt))
        post_message_and_free(fdrgn_msg_fitter_preparation_end(fdrgn_elapsed_since(*start)));

    if (ok && has_new_errors()) {
        fdrgn_debug_print("BAD: error messages were issued but fitter flow control was not updated!");
        return false;
    }
    return ok;
}
