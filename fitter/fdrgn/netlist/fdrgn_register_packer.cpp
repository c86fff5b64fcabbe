#include "fitter/fdrgn/netlist/fdrgn_register_packer.h"

#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/packing/fsac_ff_register_packer_op.h"
#include "platform/fitter/packing/io_clock_budget.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/periphery.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>

namespace {

constexpr std::string_view REGPACK_GROUP = "Prefit - Regpack";

bool is_packing_switched_on()
{
    return cfg_is_on("fdrgn_enable_regpack", true) && cfg_is_on("fdrgn_enable_all_prefit_ops", true);
}

template <class PASSES>
bool with_packer(PASSES passes)
{
    const SCOPE_GUARD free_data(FSAC_FF_REGISTER_PACKER_OP::free_permanent_data);
    FSAC_FF_REGISTER_PACKER_OP packer;
    return passes(packer);
}

void replan_periphery_with_its_registers(const FITCC_ENV* env)
{
    if (env->get_base_family_code() == FAMILY::QZ &&
        std::ranges::any_of(env->get_atom_netlist()->nodes(), fsac_is_io_register)) {
        const bool fpp_success = PCC_PERIPH_FLOW::post_plan_rerun_fpp();
        MSG_ASSERT(fpp_success);
    }
}

} // namespace

bool FDRGN_REGISTER_PACKER::do_packing(FITCC_ENV* env)
{
    if (!is_packing_switched_on() || FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter())
        return true;
    const bool is_allowed = PCC_PERIPH_FLOW::pre_regpack();
    const bool ok = with_packer([&](FSAC_FF_REGISTER_PACKER_OP& packer) {
        FSAC_FF_REGISTER_PACKER_OP::perform_timing_analysis();
        return is_allowed && do_user_register_packing(env, packer) && do_opportunistic_register_packing(packer);
    });
    replan_periphery_with_its_registers(env);
    return ok;
}

bool FDRGN_REGISTER_PACKER::do_packing_with_u2b2(FITCC_ENV* /*env*/)
{
    static const bool is_switched_on = is_packing_switched_on();
    if (!is_switched_on || FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter())
        return true;
    return PCC_PERIPH_FLOW::pre_regpack() &&
           with_packer(std::mem_fn(&FSAC_FF_REGISTER_PACKER_OP::pack_ram_register_aggressively));
}

bool FDRGN_REGISTER_PACKER::check_for_user_locked_ffs(const FITCC_ENV* env)
{
    return std::ranges::any_of(env->get_atom_netlist()->nodes(), [env](const CDB_ATOM_NODE* atom) {
        return atom->is_ff() && !atom->test_bit(ATOM_BIT::EXEMPT_FROM_USER_LOCK) &&
               fsac_user_location_of(env->get_design()->get_atom_location_constraint(atom->get_id()));
    });
}

bool FDRGN_REGISTER_PACKER::do_user_register_packing(FITCC_ENV* env, FSAC_FF_REGISTER_PACKER_OP& packer)
{
    MSG_ASSERT(env);
    const GEN_PROFILE_SCOPE scope("FDRGN", "Register Packing (User)", REGPACK_GROUP);
    if (!check_for_user_locked_ffs(env) && cfg_is_on("fdrgn_allow_early_exit_skip_of_user_regpack", true))
        return true;
    {
        const GEN_PROFILE_SCOPE sweep("FDRGN", "Sweep inverters and wire LUTs at packable boundaries");
        FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries(env);
    }
    return packer.initialize_and_sweep_netlist() && packer.pack_registers_due_to_location_assignments();
}

bool FDRGN_REGISTER_PACKER::do_opportunistic_register_packing(FSAC_FF_REGISTER_PACKER_OP& packer)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Register Packing (Opportunistic)", REGPACK_GROUP);
    return packer.pack_registers_opportunistically();
}
