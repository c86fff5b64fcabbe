#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/fitter/bsyn.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/project/assignments.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"

namespace {

// Empty when nothing stands in the way.
std::string_view find_reason_to_skip(const FITCC_ENV* env)
{
    if (!env->tdc_is_on())
        return "Timing Driven Compile (TDC) is disabled";
    if (RAPID_RECOMPILE_OP::did_spar_give_up())
        return "SPAR wasn't able to close on hold";
    if (env->get_device()->get_dev_device().has_trait(PART_TRAIT::PGD))
        return "this is a PGD part";
    return fdrgn_bbic_is_active() ? "its in BBIC flow" : "";
}

bool is_requested_by_project()
{
    const HDB_OPTION* post_route = HDB_OPTION::get_option(PROJECT_OPTION::POST_ROUTE_PHYSICAL_SYNTHESIS);
    return HDB_OPTION::is_on(PROJECT_OPTION::PHYSICAL_SYNTHESIS) && (!post_route || post_route->get_bool_value());
}

// Fills in the engine settings that the user has left open. Answers whether a full pass has anything to do.
bool apply_engine_defaults(FAMILY family)
{
    constexpr std::string_view SKEW_OPT = "bsyn_run_post_route_skewopt";
    constexpr std::string_view HIPI_FLOW = "bsyn_run_post_route_hipi_flow";
    const bool has_tricks = cfg_has_value("bsyn_post_route_hipi_tricks");
    if (family == FAMILY::QZ && !cfg_has_value(SKEW_OPT))
        cfg_set_on(SKEW_OPT);
    if (!has_tricks && (family == FAMILY::QZ || family == FAMILY::KR) && !cfg_has_value(HIPI_FLOW))
        cfg_set_value(HIPI_FLOW, "1");
    return cfg_is_on(SKEW_OPT) || cfg_get_int_value(HIPI_FLOW) > 0 || has_tricks;
}

struct TIMING_COOKIES {
    uint64_t netlist;
    uint64_t slacks;
};

TIMING_COOKIES take_cookies(std::string_view dump_script)
{
    TDB_NETLIST& timing = TDB_MANAGER::get()->get_or_create_tdb_netlist();
    const TIMING_COOKIES cookies{sta_debug_compute_incoming_tdb_netlist_cookie(timing),
                                 sta_debug_compute_outgoing_slack_cookie(timing)};
    if (cfg_is_on("fdrgn_verify_incremental_dat_dump_dots") && atcl_get_interpreter())
        atcl_tcl_eval(atcl_get_interpreter(), dump_script);
    return cookies;
}

} // namespace

bool FDRGN_EXPERT::prepare_post_route_physical_synthesis(bool& run_options, bool& wirelut_only) const
{
    if (const std::string_view reason = find_reason_to_skip(m_env); !reason.empty()) {
        fdrgn_debug_print("Post-Route Physical Synthesis skipped because %s.", reason);
        return false;
    }
    const bool is_supported = acf_variable_includes_family(PROJECT_OPTION::PHYSICAL_SYNTHESIS, family());
    if (cfg_is_on("bsyn_post_route_in_finalize", is_supported && is_requested_by_project())) {
        run_options = apply_engine_defaults(family());
        return true;
    }
    wirelut_only = is_supported && cfg_is_on("bsyn_enable_wirelut_in_default", true);
    return wirelut_only;
}

bool FDRGN_EXPERT::run_post_route_physical_synthesis(bool run_options)
{
    const int passes = run_options ? cfg_get_int_value("bsyn_post_route_iter_cnt", 1) : 0;
    for (int pass = 0; pass < passes; ++pass) {
        ::bsyn(BSYN_STRATEGY_TYPE::POST_ROUTE);
        verify_incremental_dat(m_env);
    }
    return true;
}

void verify_incremental_dat(FITCC_ENV* env)
{
    if (!cfg_is_on("fdrgn_verify_incremental_dat"))
        return;
    const TIMING_COOKIES incremental =
        take_cookies("load_package sta_internal; dump_dot sta_dump.before *; report_sdc -file before.sdc_report");
    env->indicate_that_atom_netlist_is_modified();
    env->get_tdc_utility_or_create_if_necessary()->rebuild_from_scratch();
    const TIMING_COOKIES full =
        take_cookies("load_package sta_internal; dump_dot sta_dump.after *; report_sdc -file after.sdc_report");
    MSG_ASSERT_TEXT(incremental.netlist == full.netlist, "incr_tdb_cookie == full_tdb_cookie");
    MSG_ASSERT_TEXT(incremental.slacks == full.slacks, "incr_sta_cookie == full_sta_cookie");
}
