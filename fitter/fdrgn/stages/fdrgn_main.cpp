#include "fitter/fdrgn/stages/fdrgn_main.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/netlist/fdrgn_register_packer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_fitter_utilities.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/process_info.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/netlist_passes.h"

namespace {

FITCC_ENV* s_env = nullptr;

FDRGN_EXPERT& expert()
{
    return *FDRGN_EXPERT::get_expert();
}

FITCC_ENV& initialized_env()
{
    MSG_ASSERT_TEXT(s_env, "s_env != NULL");
    MSG_ASSERT(FDRGN_EXPERT::exists());
    return *s_env;
}

bool load_user_macros()
{
    if (!cfg_is_on("enable_user_macros", true))
        return true;
    fdrgn_force_carry_chain_registers_to_hipi(s_env);
    if (LMACRO::MANAGER::initialize())
        return true;
    fdrgn_debug_print("LMACRO::MANAGER::initialize() failed to load user macros.");
    return false;
}

void fdrgn_report_memory_usage()
{
    if (!cfg_is_on("debug_msg"))
        return;
    const auto gigabytes = [](uint64_t bytes) { return static_cast<float>(bytes) / 1e9; };
    fdrgn_debug_print("Memory usage after initialize_fitter: peak %.2f gb, current %.2f gb",
                      gigabytes(mem_info_get_process_peak_virtual_used()),
                      gigabytes(mem_info_get_process_current_virtual_used()));
}

} // namespace

bool fdrgn_initialize_fitter(CMP_FACADE* cmp)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_initialize_fitter");
    MSG_ASSERT_TEXT(!s_env, "s_env == NULL");
    MSG_ASSERT(!FDRGN_EXPERT::exists());

    const int initial_error_count = fdrgn_get_error_message_count();
    s_env = new FITCC_ENV(cmp);
    if (!s_env->get_device()->get_dev_device().has_trait(FAMILY_TRAIT::PRE_FITTER_FPP)) {
        fdrgn_debug_print("Device family does not have pre fitter fpp support");
        return false;
    }

    static const bool use_fitx_flow = cfg_is_on("use_fitx_flow");
    if (!use_fitx_flow)
        fdrgn_create_fitter_utilities();
    FDRGN_EXPERT::create(cmp, s_env, initial_error_count);
    if (!load_user_macros())
        return false;

    fdi_preload_timing_model();
    fdrgn_report_memory_usage();
    return true;
}

void fdrgn_shutdown_fitter()
{
    FDRGN_EXPERT::destroy();
    fdrgn_delete_fitter_utilities();
    delete s_env;
    s_env = nullptr;
}

bool fdrgn_process_design_without_device()
{
    return expert().process_design_without_device();
}

bool fdrgn_load_user_constraints(bool run_skew_op)
{
    FITCC_DESIGN* design = initialized_env().get_design();
    const bool ok = design->clear_existing_location_constraints() &&
                    design->load_atom_information_which_requires_basic_information_load() &&
                    expert().check_constraint_legality();
    if (run_skew_op)
        FSAC_PROGRAMMABLE_CLOCK_SKEW_OP().work(CLOCK_SKEW_OPERATION::LOAD_CONSTRAINTS);
    return ok;
}

bool fdrgn_clear_and_reload_corral_constraints()
{
    return initialized_env().clear_and_reload_corral_constraints();
}

bool fdrgn_pack_registers()
{
    return FDRGN_REGISTER_PACKER::do_packing(FITCC_ENV::get_env());
}

bool fdrgn_convert_lutram()
{
    return expert().convert_lutram();
}

bool fdrgn_perform_p2c()
{
    return expert().perform_p2c();
}

bool fdrgn_perform_port_translation()
{
    return expert().perform_port_translation();
}

bool fdrgn_perform_user_logic_duplication()
{
    return expert().perform_user_logic_duplication();
}

bool fdrgn_run_u2b2_prefit()
{
    return expert().run_u2b2_prefit();
}

bool fdrgn_cio_translate_current_strengths()
{
    return expert().cio_translate_current_strengths();
}

bool fdrgn_place()
{
    return expert().place();
}

bool fdrgn_post_place_operation()
{
    return expert().post_place_operation();
}

bool fdrgn_bsyn(const char* step)
{
    return expert().bsyn(step);
}

bool fdrgn_global_route()
{
    return expert().global_route();
}

bool fdrgn_route()
{
    return expert().route();
}

bool fdrgn_bsyn_post_route_fixup_iter(bool keep_rapid_recompile_state, bool unload_first, bool& changed,
                                      bool& converged)
{
    return expert().bsyn_post_route_fixup_iter(keep_rapid_recompile_state, unload_first, changed, converged);
}

bool fdrgn_retime()
{
    return expert().retime();
}

bool fdrgn_fastforward()
{
    return expert().fastforward();
}

bool fdrgn_finalize()
{
    return expert().finalize();
}

bool fdrgn_write_out_tdb_netlist(bool pass_request, bool always)
{
    return expert().write_out_tdb_netlist(pass_request, always);
}

void fdrgn_check_and_report(bool fit_ok, bool run_checks)
{
    fdrgn_flush_periphery_report();
    expert().check_and_report(fit_ok, run_checks);
}
