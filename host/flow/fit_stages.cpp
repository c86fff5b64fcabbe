#include "host/flow/fit_stages.h"

#include "fitter/fdrgn/dsp/fdrgn_mac_merge_physical_op.h"
#include "fitter/fdrgn/netlist/fdrgn_register_packer.h"
#include "fitter/fdrgn/netlist/fdrgn_resyn.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/engines/placer/placer.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/packing/fsac_ram_enable_conversion_util.h"
#include "platform/fitter/pflow_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/io_insertion.h"
#include "platform/project/qhd_design.h"

namespace {

constexpr int MAX_FIXUP_ITERATIONS = 4;

bool place_pins_and_hard_blocks()
{
    const PLACE_RESULT result = place_periphery();
    if (!result.ok())
        msg_error("{}", result.failure);
    return result.ok();
}

void convert_ram_enables()
{
    FMAIN_RAM_ENABLE_CONVERSION_UTIL* utility = FMAIN_ENV::get_ram_enable_conversion_util();
    if (utility && utility->do_any_block_rams_need_netlist_updates())
        utility->perform_ram_enable_conversion();
}

// Leaves the early locations that physical transformations go by. The sites are given up again.
void make_trial_placement(const FITCC_ENV* env)
{
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();
    place_design({.seed = env->get_cmp()->get_seed(), .timing_driven = env->tdc_is_on()});
    CDB_JOURNAL::get().restore(before);
}

bool resynthesize_physically()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    make_trial_placement(env);
    return FDRGN_RESYN_WRAPPER::run(env->get_cmp(), env, true);
}

bool merge_macs_physically()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    make_trial_placement(env);
    const bool ok = FDRGN_MAC_MERGE_PHYSICAL_OP(env).do_transformation();
    // Resynthesis would take early locations for a sign that it comes too late.
    for (CDB_ATOM_NODE* atom : env->get_atom_netlist()->modifiable_nodes())
        atom->set_eplace_location({});
    return ok;
}

// Once memories that have no block left are LUTRAMs, and before the placer has to find out the hard way.
bool has_room_for_hard_blocks()
{
    const std::optional<std::string> shortage = pflow_find_block_shortage();
    if (shortage)
        msg_error("{}", *shortage);
    return !shortage;
}

bool plan(const FIT_STEPS& steps)
{
    // Periphery planning counts the MAC merges that the place stage will make.
    std::optional<CFG_OVERRIDE> physical_mac_merge;
    if (steps.contains(FIT_STEP::PHYSICAL_MAC_MERGE))
        physical_mac_merge.emplace("use_physical_mac_merge", "on");
    convert_ram_enables();
    return fdrgn_process_design_without_device() && fdrgn_load_user_constraints(true) && place_pins_and_hard_blocks() &&
           fdrgn_post_plan_ops(false) && has_room_for_hard_blocks();
}

bool place(const FIT_STEPS& steps)
{
    if (steps.contains(FIT_STEP::RELOAD_CONSTRAINTS) && !fdrgn_clear_and_reload_corral_constraints())
        return false;
    if (steps.contains(FIT_STEP::U2B2_PACKING) && !FDRGN_REGISTER_PACKER::do_packing_with_u2b2(FITCC_ENV::get_env()))
        return false;
    std::optional<CFG_OVERRIDE> no_logical_mac_merge;
    if (steps.contains(FIT_STEP::PHYSICAL_MAC_MERGE)) {
        no_logical_mac_merge.emplace("use_physical_mac_merge", "on");
        if (!merge_macs_physically())
            return false;
    }
    if (cfg_is_on("watm_resyn_physical") && !resynthesize_physically())
        return false;
    if (!fdrgn_place())
        return false;
    const FITCC_ECO* eco = FITCC_ENV::get_env()->get_eco();
    if (eco->is_eco_compile() && eco->eco_skip_vpr())
        return true;
    return fdrgn_post_place_operation() &&
           (!steps.contains(FIT_STEP::BSYN) || (fdrgn_bsyn("sweep") && fdrgn_bsyn("vpr_postlude")));
}

bool iterate_route_fixup()
{
    bool changed = true;
    bool converged = false;
    for (int iteration = 0; iteration < MAX_FIXUP_ITERATIONS && changed && !converged; ++iteration)
        if (!fdrgn_bsyn_post_route_fixup_iter(iteration > 0, false, changed, converged))
            return false;
    return true;
}

bool route(const FIT_STEPS& steps)
{
    return (!steps.contains(FIT_STEP::GLOBAL_ROUTE) || fdrgn_global_route()) && fdrgn_route() &&
           FDRGN_POSTROUTE_OPS::run_route_stage_ops(false) &&
           (!steps.contains(FIT_STEP::FIXUP_ITER) || iterate_route_fixup());
}

// A side branch of the fit: it only analyses, so its edits are taken back.
bool fast_forward()
{
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();
    QHD_DESIGN::current().set_current_snapshot(SNAPSHOT::FASTFORWARD);
    const bool ok = fdrgn_fastforward();
    CDB_JOURNAL::get().restore(before);
    QHD_DESIGN::current().set_current_snapshot(SNAPSHOT::RETIMED);
    return ok;
}

bool retime(const FIT_STEPS& steps)
{
    return (!HIPI::is_hipi_family(FITCC_ENV::get_env()->get_base_family_code()) || fdrgn_retime()) &&
           (!steps.contains(FIT_STEP::FASTFORWARD) || fast_forward());
}

bool finalize()
{
    return fdrgn_finalize() && fdrgn_write_out_tdb_netlist(false, true);
}

} // namespace

FIT_STAGE host_stage_of(FIT_STEP step)
{
    switch (step) {
    case FIT_STEP::RELOAD_CONSTRAINTS:
    case FIT_STEP::U2B2_PACKING:
    case FIT_STEP::PHYSICAL_MAC_MERGE:
    case FIT_STEP::BSYN: return FIT_STAGE::PLACE;
    case FIT_STEP::GLOBAL_ROUTE:
    case FIT_STEP::FIXUP_ITER: return FIT_STAGE::ROUTE;
    case FIT_STEP::FASTFORWARD: return FIT_STAGE::RETIME;
    }
    return FIT_STAGE::NONE;
}

void host_prepare_periphery()
{
    cdb_insert_io_atoms(*FITCC_ENV::get_env()->get_atom_netlist());
    place_mark_global_clocks();
}

bool host_run_stage(FIT_STAGE stage, const FIT_STEPS& steps)
{
    host_enter_stage(stage);
    switch (stage) {
    case FIT_STAGE::PLAN: return plan(steps);
    case FIT_STAGE::PLACE: return place(steps) && fdrgn_write_out_tdb_netlist(true, false);
    case FIT_STAGE::ROUTE: return route(steps) && fdrgn_write_out_tdb_netlist(true, false);
    case FIT_STAGE::RETIME: return retime(steps) && fdrgn_write_out_tdb_netlist(true, false);
    case FIT_STAGE::FINALIZE: return finalize();
    case FIT_STAGE::NONE: break;
    }
    return false;
}
