#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_ignored_assignments_report.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/legality_checks.h"
#include "platform/inert/fitter_utilities.h"
#include "platform/inert/housekeeping.h"
#include "platform/inert/periphery.h"
#include "platform/netlist/cut_atom_util.h"

#include <future>
#include <system_error>

namespace {

void fdrgn_final_postfit_netlist_check(const FITCC_ENV* env)
{
    const bool is_fast_forward = current_snapshot_kind() == SNAPSHOT::FASTFORWARD;
    const bool is_debugging = CUT_DEV_HIPI_UTIL::is_tessel_retimer_debugging_flow_enabled();
    if (is_fast_forward)
        fdrgn_debug_print("Final postfit netlist check skipped (fastforward)");
    if (is_debugging)
        fdrgn_debug_print("Final postfit netlist check skipped (debugging greedy retiming mode)");
    if (!cfg_is_on("enable_vh_postfit_netlist_check", !is_fast_forward && !is_debugging))
        return;

    const bool ok = FSAC_NETLIST_CHECK_OP(env).netlist_is_ok();
    fdrgn_debug_print("Final postfit netlist check %s", ok ? "succeeded" : "failed");
    MSG_ASSERT_TEXT(ok, "Final postfit netlist check failed");
}

void fdrgn_postfit_mac_check(const FITCC_ENV* env)
{
    MSG_ASSERT_TEXT(FITCC_MAC_LOCATION_CHECK::check_legality(env, "post_check"), "Post Fit Check of MAC failed");
}

void check_lutram_legality(const FITCC_ENV* env)
{
    fdrgn_debug_print("Starting FITCC_CHECK_LUTRAM_LEGALITY_OP::check() during fitter post-check");
    MSG_ASSERT_TEXT(FITCC_CHECK_LUTRAM_LEGALITY_OP(env).check(),
                    "FITCC_CHECK_LUTRAM_LEGALITY_OP postfit operation failed, check debug messages for details");
}

void check_names(const CDB_ATOM_NETLIST* netlist)
{
    fdrgn_debug_print("Last atom netlist %p", static_cast<const void*>(netlist));
    CUT_UTIL::check_duplicate_atom_names(netlist);
    CUT_UTIL::check_duplicate_oterm_names(netlist);
}

void flush_reports(const FITCC_ENV* env, bool run_checks)
{
    if (!run_checks)
        CIO::report_io_rules();
    if (const FITCC_LUT_RAM_UTILITY* utility = FMAIN_ENV::get_lut_ram_utility())
        utility->flush_reports();
    FITCC_IGNORED_ASSIGNMENTS_REPORT::flush();
    fitcc_flush_collected_reports();
    env->get_atom_netlist()->get_namespace().post_process_wildcard(false);
}

} // namespace

void FDRGN_EXPERT::check_and_report(bool fit_ok, bool run_checks)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "check_and_report");
    if (!fit_ok)
        return;
    log_final_placement();
    dump_netlist("fitcc_dump_netlist_before_fitter_post_check", "before_fitter_post_check");

    fdrgn_debug_print("Checking the final fit...");
    if (run_checks)
        FITCC_POST_FIT_CHECKER(m_env).run_legality_checks();
    // The device holds its basic information itself.
    MSG_ASSERT_TEXT(DMGR_UTILITY::get_current_device(), "device != NULL");
    fdrgn_debug_print("FDRGN_EXPERT::check_and_report()");
    fdrgn_final_postfit_netlist_check(m_env);
    hssi_legality_checker_are_coreclk_connections_valid();
    fitter_post_check(run_checks);
    check_names(m_env->get_atom_netlist());
    fdrgn_debug_print("Final-fit check passed.");

    dump_netlist("fitcc_dump_post_fit_netlist", "post_fit_netlist");
    if (cfg_is_on("vpr_print_placement_echo_files"))
        dump_netlist({}, "post_fit_netlist");
    flush_reports(m_env, run_checks);
    fdrgn_debug_print("It fits!");
}

void FDRGN_EXPERT::fitter_post_check(bool run_checks) const
{
    fdrgn_debug_print("FDRGN_EXPERT::fitter_post_check()");
    fdrgn_debug_print("There is no RAM legality check yet");
    const bool check_macs = run_checks && !cfg_is_on("fitcc_skip_postfit_mac_check");
    const bool in_parallel = cfg_is_on("fitcc_parallize_allchecks") || cfg_is_on("fitcc_parallize_mac_check");

    if (check_macs && !in_parallel)
        fdrgn_postfit_mac_check(m_env);
    if (run_checks && !cfg_is_on("fitcc_skip_postfit_lutram_check"))
        check_lutram_legality(m_env);
    if (check_macs && in_parallel) {
        fdrgn_debug_print("FDRGN Parallel checks running\n");
        // Its failure is this one's. Where no thread can be started, the check runs here.
        std::future<void> check;
        try {
            check = std::async(std::launch::async, fdrgn_postfit_mac_check, m_env);
        } catch (const std::system_error&) {
            check = std::async(std::launch::deferred, fdrgn_postfit_mac_check, m_env);
        }
        check.get();
    }
}
