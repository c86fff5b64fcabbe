// Brings timing up to date with what the router's hold fix-up has changed.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/hold/fdrgn_finalize_parasitics.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_incr.h"

namespace {

/// The only entry of the list of modified atoms while it is being worked off.
constexpr ATOM_ID LIST_IN_USE{2147483647};
constexpr MSG_D_LEVEL DETAILED_DEBUG_LEVEL = 3;

void taint_moved_fabric_registers(FITCC_ENV* env)
{
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        if (!CUT_ATOM_UTIL::is_hipi_marked_reg(atom) || !atom->is_placed() ||
            RAPID_RECOMPILE_OP::get_placed_hipi_atom_id(atom->get_location_index()) == atom->get_id())
            continue;
        env->indicate_that_atom_netlist_is_modified(atom->get_id());
        if (fdrgn_debug_level_enabled(DETAILED_DEBUG_LEVEL))
            fdrgn_debug_print("SPAR found modified HIPI atom id %u: %s", index_of(atom->get_id()),
                              atom->get_string_hpath());
    }
}

void work_off(FITCC_ENV* env, std::vector<ATOM_ID>& modified)
{
    for (const ATOM_ID id : modified)
        env->indicate_that_atom_netlist_is_modified(id);
    modified = {LIST_IN_USE};
    taint_moved_fabric_registers(env);
    env->enable_u2b2_routing(true);
    env->incremental_taint_rebuild();
    modified.clear();
}

uint64_t update_and_digest_slacks(TDC_INCR::CONSTRAINTS constraints, const FIO_PATH& dump_name)
{
    TDC_INCR::update_timing(constraints);
    if (cfg_is_on("fdrgn_verify_skipped_read_sdc_dump_dots"))
        TDC_INCR::dump_timing_netlist(dump_name);
    return sta_debug_compute_outgoing_slack_cookie(TDB_MANAGER::get()->get_or_create_tdb_netlist());
}

void verify_skipped_read_sdc(bool is_mismatch_expected)
{
    const uint64_t before = update_and_digest_slacks(TDC_INCR::CONSTRAINTS::KEEP, "sta_dump.before");
    const uint64_t after = update_and_digest_slacks(TDC_INCR::CONSTRAINTS::READ_AGAIN, "sta_dump.after");
    if (before == after)
        return;
    MSG_ASSERT_TEXT(is_mismatch_expected, "cookies don't match before/after skipping read_sdc");
    fdrgn_debug_print("cookies don't match, but not asserting because we detected this case and forced a read_sdc ");
}

} // namespace

bool FDRGN_FINALIZE_PARASITICS::run_incremental_dat_after_spar(FITCC_ENV* env)
{
    if (!RAPID_RECOMPILE_OP::enable_post_spar_incremental_dat())
        return false;
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_FINALIZE_PARASITICS::run_incremental_dat_after_spar");
    fdrgn_debug_print("Incremental DAT after SPAR.");

    std::vector<ATOM_ID>& modified = RAPID_RECOMPILE_OP::get_spar_modified_atom_ids();
    const bool forces_read_sdc = cfg_is_on("fdrgn_force_read_sdc_after_post_spar_incremental_dat");
    if (modified.empty() && !forces_read_sdc)
        return false;
    if (cfg_is_on("route_fixup_flow_verbose"))
        CUT_ATOM_DUMPER(*env->get_chip_db_entry()).dump_current_atom_netlist("spar_incremental_dat_atom_netlist.echo");

    work_off(env, modified);
    if (cfg_is_on("fdrgn_verify_skipped_read_sdc"))
        verify_skipped_read_sdc(forces_read_sdc);
    else
        TDC_INCR::update_timing(forces_read_sdc ? TDC_INCR::CONSTRAINTS::READ_AGAIN : TDC_INCR::CONSTRAINTS::KEEP);
    return true;
}
