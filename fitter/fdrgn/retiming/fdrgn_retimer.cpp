#include "fitter/fdrgn/retiming/fdrgn_retimer.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/messages.h"
#include "fitter/fdrgn/retiming/fdrgn_dedicated_repopulation_manager.h"
#include "fitter/fdrgn/retiming/fdrgn_retiming_support.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/project/assignments.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"
#include "platform/timing/tdc_taint_manager.h"

#include <algorithm>

namespace {

bool is_hold_optimization_off()
{
    const HDB_OPTION* option = HDB_OPTION::get_option(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING);
    return option && option->get_enum_value() == OPTION_VALUE::OFF;
}

void insert_atoms(const FITCC_ENV* env, const FDRGN_RETIMER::ATOMS& atoms)
{
    for (CDB_ATOM_NODE* atom : atoms)
        env->get_design()->insert_atom(atom);
}

void taint_after_repopulation(FITCC_ENV* env, std::string_view global_taint_key)
{
    if (cfg_is_on(global_taint_key, true))
        env->indicate_that_atom_netlist_is_modified();
    else
        fdrgn_taint_fabric_registers(env);
}

bool is_repopulation_forced()
{
    static const bool is_forced = cfg_is_on("rtm_depopulate_force_repop_ea", true);
    return is_forced;
}

} // namespace

bool FDRGN_RETIMER::depopulate_netlist_for_retiming_flow(CMP_FACADE* /*cmp*/, FITCC_ENV* env)
{
    if (!env->has_rtm_env() || !CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled())
        return true;
    if (!CUT_DEV_HIPI_UTIL::is_tessel_retimer_enabled() &&
        !CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled_by_instance()) {
        post_message_and_free(fdrgn_msg_depop_enabled_with_tessel_retimer_off());
        return true;
    }
    // Fabric registers make short paths, which only hold repair lengthens.
    if (is_hold_optimization_off()) {
        post_message_and_free(fdrgn_msg_depop_enabled_with_hold_optimization_off());
        return true;
    }

    const GEN_PROFILE_SCOPE scope("FDRGN", "Depopulate Netlist");
    fdrgn_request_estimated_timing(env);
    FDRGN_RETIMING_TABLE table;
    const bool ok =
        FDRGN_RTM_ENV().create_rtm_utility(&table)->depopulate_netlist(tdc_get_atom_netlist_taint_manager());
    if (ok && cfg_is_on("duplicate_high_fanout_depop_signals"))
        env->get_design()->update_atom_info_for_high_fanout_depop();
    return ok;
}

bool FDRGN_RETIMER::collect_candidate_list(CMP_FACADE* /*cmp*/, FITCC_ENV* env, ATOMS& candidates)
{
    if (!env->has_rtm_env())
        return true;
    const GEN_PROFILE_SCOPE scope("FDRGN", "Collect Candidate List");
    fdrgn_request_estimated_timing(env);
    return FDRGN_RTM_ENV().create_rtm_utility()->collect_depopulation_candidates(tdc_get_atom_netlist_taint_manager(),
                                                                                 candidates);
}

bool FDRGN_RETIMER::retimer_prep_update_netlist_for_depopulation(bool family_gate, FITCC_ENV* env)
{
    if (!env->has_rtm_env())
        return true;
    FDRGN_RTM_ENV rtm_env;
    const auto rtm_util = rtm_env.create_rtm_utility();
    rtm_util->prepare_repopulation();
    if (std::ranges::none_of(env->get_atom_netlist()->nodes(), CUT_ATOM_UTIL::is_hipi_marked_reg))
        return true;

    const GEN_PROFILE_SCOPE scope("FDRGN", "Depopulation Atom Netlist Modifications");
    const bool is_fabric_family = HIPI::is_hipi_family(env->get_base_family_code());
    const bool is_wanted = family_gate ? is_fabric_family : is_repopulation_forced();
    ATOMS new_atoms;
    const bool ok = !is_wanted || rtm_util->repopulate(new_atoms);
    if (!ok) {
        fdrgn_debug_print("Error: Repopulation failed to find locations for depop FF!");
        post_message_and_free(fdrgn_msg_fdrgn_tessel_retimer_failed_retming_preperation());
    }
    insert_atoms(env, new_atoms);
    if (ok && is_fabric_family)
        taint_after_repopulation(env, "fdrgn_post_repop_global_taint");
    return ok;
}

bool FDRGN_RETIMER::generate_tessel_reg_restriction_report(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Generate_tessel_reg_restrictions_report");
    static const bool is_forced = cfg_is_on("dump_retiming_capability_register_statistics");
    const bool is_wanted = CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled() || CUT_DEV_HIPI_UTIL::is_rfpar_enabled();
    if (!env->tdc_is_on() || !(is_forced || is_wanted))
        return true;

    fdrgn_request_estimated_timing(env);
    auto table = std::make_unique<RDB_TABLE_OBJECT>(RDB_TESSEL_REGISTER_RESTRICTIONS_TABLE);
    table->set_creator_module("FIT");
    FDRGN_RTM_ENV().create_rtm_utility()->fill_register_restriction_table(table.get());
    RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().replace(std::move(table));
    return true;
}

bool FDRGN_RETIMER::dedicated_depop_repop_for_p2c2p_hipi(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "P2C Depopulation");
    static const bool is_on = cfg_is_on("fdrgn_depop_p2c_ff", true);
    return !is_on || FDRGN_DEDICATED_REPOPULATION_MANAGER(env).run();
}

void FDRGN_RETIMER::dedicated_repopulate_uib_esram_c2p_core_atoms(FITCC_ENV* env, CDB_RE_ROUTING_MODIFIER& modifier)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "dedicated_repopulate_uib_esram_c2p_core_atoms");
    ATOMS candidates = env->get_atom_netlist()->nodes();
    std::erase_if(candidates, [](const CDB_ATOM_NODE* atom) {
        return atom->get_metadata(P2C_HIPI::KEY) != P2C_HIPI::UIB_ESRAM_C2P_ORIG;
    });
    const ATOMS new_atoms = FDRGN_RTM_ENV().create_rtm_utility()->repopulate_core_atoms(candidates, modifier);
    insert_atoms(env, new_atoms);
    if (!new_atoms.empty())
        taint_after_repopulation(env, "fdrgn_post_uib_esram_retimer_global_taint");
}
