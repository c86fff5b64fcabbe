// Retiming before placement, on estimated delays.
#include "fitter/fdrgn/retiming/fdrgn_early_retiming.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/retiming/fdrgn_ce_aclr_removal.h"
#include "fitter/fdrgn/retiming/fdrgn_dup_reg_for_retiming.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/retiming/fdrgn_retiming_support.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "platform/core/profiler.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/early_retiming.h"
#include "platform/netlist/vlgo_netlist_writer.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_design.h"
#include "platform/timing/tdc_incr.h"

#include <algorithm>

namespace {

using ITERM_SET = FDRGN_RETIMER::ITERM_SET;

const FDRGN_EARLY_RETIMING_SETTINGS& settings()
{
    return FDRGN_EARLY_RETIMING_SETTINGS::get();
}

void dump_atoms(const std::string& name)
{
    if (settings().dump_netlists)
        FDRGN_EXPERT::get_expert()->dump_netlist({}, name);
}

void dump_atoms_and_timing(const std::string& atom_dump, const std::string& timing_dump)
{
    dump_atoms(atom_dump);
    if (settings().dump_netlists)
        TDC_INCR::dump_timing_netlist(timing_dump);
}

void request_timing(FITCC_ENV* env)
{
    constexpr std::string_view AUTO_TAINTER = "tdc_use_auto_tainter";
    const bool pauses_tainter = cfg_is_on("tdc_turn_off_auto_tainter_for_early_retimer");
    if (pauses_tainter)
        cfg_set_off(AUTO_TAINTER);
    fdrgn_request_estimated_timing(env);
    if (pauses_tainter)
        cfg_set_on(AUTO_TAINTER);
}

void rebuild_timing(FITCC_ENV* env)
{
    if (FITCC_TDC_UTILITY::has_tdb_netlist())
        fdrgn_debug_print("TDC utility: deleting TAN utility nodes and assignments");
    env->delete_tdc_utility_completely();
    fdrgn_request_estimated_timing(env);
}

bool may_retime_early()
{
    if (!CUT_DEV_HIPI_UTIL::is_early_retiming_enabled())
        return false;
    if (RAPID_RECOMPILE_OP::is_user_rapid_recompile_flow() &&
        !cfg_is_on("fdrgn_retimer_allow_early_retimer_with_rapid_recompile")) {
        fdrgn_debug_print("Skipping Early Retime since we are in RR mode.");
        return false;
    }
    if (settings().skip_with_partial_reconfiguration &&
        std::ranges::any_of(QHD_DESIGN::current().partitions(), &QHD_PARTITION::is_reconfigurable)) {
        fdrgn_debug_print("Skipping Early Retime since we are in PR mode.");
        return false;
    }
    return true;
}

bool is_design_assistant_enabled(const FITCC_ENV* env)
{
    return HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_DESIGN_RULE_CHECK) && env->tdc_is_on() &&
           (drc_has_enabled_rules("planned", "vormlin_fit") || cfg_has_value("drc_options"));
}

void write_verification_netlist(const FITCC_ENV* env, const std::string& suffix)
{
    if (settings().write_verification_netlists)
        VLGO_NETLIST_WRITER::write(*env->get_atom_netlist(), "onespin_vo",
                                   env->get_cmp()->get_revision_name() + suffix);
}

bool run_retimer(const FITCC_ENV* env, const ITERM_SET& enables, const ITERM_SET& clears, FITCC_RDB_TABLE* table)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Early Retiming Flow");
    fdrgn_debug_print("Running Early Retiming Flow");
    const bool is_verified = HDB_OPTION::is_on(PROJECT_OPTION::ENABLE_FORMAL_VERIFICATION);
    watm_report_statistics("BEFORE_EARLY_RETIMING");
    FDRGN_RTM_ENV rtm_env;
    const auto rtm_util = rtm_env.create_rtm_utility(table);
    dump_atoms_and_timing("early_rtm_atom_dump_post_delays", "early_rtm_post_delays");
    env->get_design()->reset_new_atom_list();
    if (is_verified) {
        write_verification_netlist(env, "_golden");
        PLAN_EARLY_RETIME_STAGE::initialize();
    }

    FDRGN_RETIMER::ATOMS new_atoms;
    const bool ok = rtm_util->early_retime(enables, clears, new_atoms);
    if (ok)
        FDRGN_RETIMER::update_atoms_after_early_retime(env->get_design(), new_atoms, true);

    if (is_verified) {
        write_verification_netlist(env, "_revised");
        PLAN_EARLY_RETIME_STAGE::finalize(ok);
    }
    watm_report_statistics("AFTER_EARLY_RETIMING");
    return ok;
}

} // namespace

FDRGN_EARLY_RETIMING_SETTINGS& FDRGN_EARLY_RETIMING_SETTINGS::get()
{
    static FDRGN_EARLY_RETIMING_SETTINGS instance;
    return instance;
}

bool FDRGN_RETIMER::run_prefit_early_retiming_flow(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Prefit Early Retimer Flow");
    bool is_timing_rebuilt = false;
    const bool ok = run_early_retiming_flow(env, {}, {}, is_timing_rebuilt,
                                            {.remove_ce_aclr = settings().remove_ce_aclr,
                                             .duplicate_registers = settings().duplicate_registers,
                                             .run_retimer = may_retime_early()});
    if (!is_timing_rebuilt && is_design_assistant_enabled(env)) {
        fdrgn_debug_print("Design Assistant is enabled, force TDB netlist update");
        rebuild_timing(env);
    }
    return ok;
}

bool FDRGN_RETIMER::run_early_retiming_flow(FITCC_ENV* env, const ITERM_SET& enables, const ITERM_SET& clears,
                                            bool& is_timing_rebuilt, FDRGN_EARLY_RETIMING_STEPS steps)
{
    is_timing_rebuilt = false;
    if (!env->has_rtm_env() || !(steps.run_retimer || steps.remove_ce_aclr || steps.duplicate_registers)) {
        fdrgn_debug_print("Skip early retimer (it's off)");
        return true;
    }
    if (!env->tdc_is_on()) {
        fdrgn_debug_print("Skip early retimer (TDC is off)");
        return true;
    }

    const auto table = settings().update_fit_report ? std::make_unique<FDRGN_RETIMING_TABLE>() : nullptr;
    if (steps.remove_ce_aclr) {
        dump_atoms("early_rtm_atom_dump_pre_hack");
        remove_ce_aclr_inputs(env, settings().delete_ce_aclr_iterms, settings().delete_dangling_luts);
    }
    if (steps.duplicate_registers)
        fdrgn_dup_regs_for_retiming(env);
    request_timing(env);
    dump_atoms_and_timing("early_rtm_atom_dump_pre_retime", "early_rtm_pre_retime");

    const bool ok = !steps.run_retimer || run_retimer(env, enables, clears, table.get());

    env->indicate_that_atom_netlist_is_modified();
    if (settings().dump_netlists || !cfg_is_on("early_retiming_skip_tdc_rebuild", true)) {
        rebuild_timing(env);
        dump_atoms_and_timing("early_rtm_atom_dump_post_retime", "early_rtm_post_retime");
        is_timing_rebuilt = true;
    }
    return ok;
}

void FDRGN_RETIMER::update_atoms_after_early_retime(FITCC_DESIGN* design, ATOMS& new_atoms, bool is_retimed)
{
    design->update_atom_info_for_early_retime(new_atoms, is_retimed);
}

void FDRGN_RETIMER::dup_regs_for_retiming(FITCC_ENV* env)
{
    fdrgn_dup_regs_for_retiming(env);
}
