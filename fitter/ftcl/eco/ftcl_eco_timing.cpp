#include "fitter/ftcl/eco/ftcl_eco_timing.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_tdc_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/port_map.h"
#include "platform/project/qhd_design.h"
#include "platform/reports/rdb_text.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "platform/routing/pin_route_check.h"
#include "platform/timing/sta_reports.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_manager.h"
#include "platform/timing/tdc_incr.h"

namespace {

FITCC_ENV& current_env()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT(env);
    return *env;
}

bool ftcl_eco_check_tlp_routing(const FITCC_ENV& env)
{
    GEN_PROFILE_SCOPE scope("FTCL", "update_timing_pre_check");
    const PIN_ROUTE_CHECK::RESULT result = PIN_ROUTE_CHECK::get().check(*env.get_chip_db_entry());
    for (const CDB_ATOM_ITERM* iterm : result.unrouted)
        ftcl_debug_print("TLP_CHECK: routing=0 != u2b2=1 for iterm %s", ftcl_eco_iterm_name(iterm));
    return result.passed;
}

// A fabric register lies on the route of the connection that it passes, and the I/O blocks are joined to their pads
// by dedicated links: the older legalization routes neither.
bool legacy_routes_into(const CDB_ATOM_NODE* node)
{
    return node->get_mode() != ATOM_MODE::DEV_PHYS_IMPL_HIPI && !node->is_io_pad() && !node->is_io_ibuf() &&
           !node->is_io_obuf();
}

std::vector<CDB_ATOM_ITERM*> legacy_connections_to_route(const FITCC_ENV& env)
{
    const CDB_RE_ROUTING& routing = env.get_chip_db_entry()->get_routing();
    std::vector<CDB_ATOM_ITERM*> connections;
    for (const CDB_ATOM_NODE* node : env.get_atom_netlist()->nodes()) {
        if (!legacy_routes_into(node))
            continue;
        for (CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (iterm->get_source() && U2B2_PORT_MAP_DB::get_pin(iterm) != GID::NONE &&
                !route_is_complete(routing, iterm))
                connections.push_back(iterm);
        }
    }
    return connections;
}

void post_fmax_summary()
{
    const auto table = sta_report_fmax(TDB_MANAGER::get()->get_or_create_tdb_netlist(), "ECO update_timing");
    for (const std::string& line : ftcl_eco_split(rdb_table_to_text(*table), '\n')) {
        if (!line.empty())
            ftcl_eco_post_line("info", line);
    }
}

int update_timing_subcommand(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const std::string& option = ftcl_eco_arg(args, 1);
    if (ftcl_eco_subcommand(args) == "full_update_timing")
        update_timing(true, option != "skip_precheck");
    else
        update_timing(option == "force_dat", true);
    return args.ok();
}

// The timer is always current, so a timing report needs nothing before or after it.
int bracket_timing_report(ATCL_ARGS& args)
{
    return ftcl_eco_require_design() ? args.ok() : TCL_ERROR;
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_subcommands{
    {"update_timing", update_timing_subcommand},
    {"full_update_timing", update_timing_subcommand},
    {"begin_report_timing", bracket_timing_report},
    {"end_report_timing", bracket_timing_report},
};

} // namespace

void ftcl_eco_load_timing_from_disk()
{
    if (cfg_is_on("rr_eco_skip_tdb_load_from_disk"))
        return;
    GEN_PROFILE_SCOPE scope("FTCL", "load_timing_from_disk");
    if (QHD_DESIGN::current().get_current_snapshot() < SNAPSHOT::ROUTED) {
        current_env().get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::MUST_REFLECT_NETLIST_CHANGES,
                                                             INVOKE_MODE::ESTIMATED_DELAYS);
        return;
    }
    {
        const CFG_OVERRIDE keep_labs_whole("fitcc_tdc_util_expand_labs_for_retimer", "off");
        current_env().get_tdc_utility_or_create_if_necessary(TDC_REQUEST_TYPE::READ_FROM_DISK,
                                                             INVOKE_MODE::ROUTED_DELAYS);
    }
    // A corner chosen for the queries of an earlier session must not narrow what this one sees.
    if (const TDB_NETLIST* netlist = TDB_MANAGER::get()->get_tdb_netlist())
        TDC_INCR::enable_timing_on_all_corners(*netlist);
}

void update_timing(bool force_rebuild, bool pre_check)
{
    GEN_PROFILE_SCOPE scope("FTCL", "update_timing", "ECO");
    FITCC_ENV& env = current_env();
    if (pre_check && cfg_is_on("eco_update_timing_pre_check", true) && l_eco_state.run_idat &&
        !ftcl_eco_check_tlp_routing(env)) {
        ftcl_debug_print("Design is not fully routed - cannot perform full timing update!");
        return;
    }

    // The history ends once the update has succeeded, so that one that fails leaves it as it was.
    FTCL_ECO_CONTEXT::SET_ASIDE history;
    if (force_rebuild || !FITCC_TDC_UTILITY::has_tdb_netlist()) {
        ftcl_debug_print("ECO: UPDATE_TIMING: indicate_that_atom_netlist_is_modified full rebuild");
        env.indicate_that_atom_netlist_is_modified();
        env.get_tdc_utility_or_create_if_necessary()->rebuild_from_scratch();
    }
    const TDB_NETLIST* netlist = TDB_MANAGER::get()->get_tdb_netlist();
    MSG_ASSERT_TEXT(netlist, "tdb_netlist");
    const TDB_CORNER default_corner = TDB_TIMING_MODEL::create_default_timing_model().get_corner();
    if (TDB_MANAGER::get()->get_current_corner() != default_corner)
        TDB_MANAGER::get()->change_corner(default_corner);
    // set_corner left its corner the only one analysed: the update ends that choice with the corner, as a load does,
    // so that its own summary and what follows are about every corner.
    TDC_INCR::enable_timing_on_all_corners(*netlist);
    if (cfg_is_on("eco_update_timing_fmax_summary", true))
        post_fmax_summary();
    if (cfg_is_on("eco_update_timing_do_tdc_style_analysis"))
        env.get_tdc_utility_or_create_if_necessary()->perform_quick_timing_analysis();
    history.dismiss();
}

std::optional<PICOSECONDS> ftcl_eco_worst_setup_slack()
{
    TDB_MANAGER& manager = *TDB_MANAGER::get();
    if (manager.get_corner_manager().analyses_every_corner())
        return STA_SLACK_CALCULATOR().get_summary(STA_SCOPE::setup()).worst_slack;
    const std::unique_ptr<TDB_NETLIST> own = manager.analyze_from_scratch(TDB_CORNER_MANAGER::every_corner());
    return STA_SLACK_CALCULATOR(*own).get_summary(STA_SCOPE::setup()).worst_slack;
}

bool ftcl_eco_legacy_legalize()
{
    FITCC_ENV& env = current_env();
    VODAZ::INCREMENTAL_ROUTER router(*env.get_chip_db_entry(), {});
    const std::vector<CDB_ATOM_ITERM*> connections = legacy_connections_to_route(env);
    for (CDB_ATOM_ITERM* iterm : connections) {
        router.add_connection(iterm);
        ftcl_debug_print("ECO: add_connection(%s -> %s)", iterm->get_source()->get_string_hpath(),
                         iterm->get_my_node()->get_string_hpath());
    }
    ftcl_debug_print("ECO will re-route %u connections", connections.size());

    const VODAZ::IR_RESULT result = router.route_all_new_connections();
    if (!result.routing_succeeded()) {
        ftcl_debug_print("ECO: route_all_new_connections did not succeed.");
        for (const CDB_ATOM_ITERM* iterm : result.unrouted)
            ftcl_eco_post_error("ECO: Failed to route the connection to %s.", ftcl_eco_iterm_name(iterm));
        return false;
    }
    router.commit();
    ftcl_debug_print("ECO: Successfully committed routing.\n");
    env.indicate_that_atom_netlist_is_modified();
    if (!env.run_u2b2_postfit())
        return false;
    // What it leaves out is routed by nothing else here, so a script that needs it has not been legalized.
    const std::vector<CDB_ATOM_ITERM*> left =
        route_find_unrouted(env.get_chip_db_entry()->get_routing(), *env.get_atom_netlist());
    for (const CDB_ATOM_ITERM* iterm : left)
        ftcl_eco_post_error("ECO: The older legalization does not route the connection to %s.",
                            ftcl_eco_iterm_name(iterm));
    return left.empty();
}
