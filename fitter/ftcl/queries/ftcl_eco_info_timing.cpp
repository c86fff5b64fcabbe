// The keys of `eco get_info` about delays and slacks.

#include "fitter/ftcl/edits/ftcl_eco_budgets.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "fitter/ftcl/reports/report_row.h"
#include "platform/core/sprintf.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"
#include "platform/timing/tdb_manager.h"

namespace {

using DELAYS = std::vector<VODAZ::DELAY_BUDGET>;

std::string format_delays(CDB_ATOM_ITERM* iterm, DELAYS delays)
{
    return ftcl_eco_format_delay_budgets({iterm}, {{iterm, std::move(delays)}});
}

/// The input itself, or for a register on a route the first sink behind it. Null when there is none.
CDB_ATOM_ITERM* find_tlp_iterm(CDB_ATOM_ITERM* iterm)
{
    if (!route_passes_through(iterm) || !iterm->get_my_node()->is_placed())
        return iterm;
    const CDB_ATOM_OTERM* output = iterm->get_my_node()->get_single_oterm();
    const std::vector<CDB_ATOM_ITERM*> sinks = output ? route_sinks_of(output) : std::vector<CDB_ATOM_ITERM*>{};
    return sinks.empty() ? nullptr : sinks.front();
}

std::optional<DELAYS> present_delays(CDB_ATOM_ITERM* sink)
{
    VODAZ::DELAY_BUDGETS delays;
    if (!FTCL_ECO_CONTEXT::get().vcm.get_current_delays_for_connection(sink, delays))
        return std::nullopt;
    return delays.at(sink);
}

/// What the connection would take if it had the chip to itself. The router knows only the chip's own routing, so that
/// is emptied for a moment.
std::optional<DELAYS> least_delays(CDB_ATOM_ITERM* sink)
{
    if (!route_is_needed(sink))
        return U2B2_PORT_MAP_DB::is_fed_internally(sink) ? std::optional(DELAYS{}) : std::nullopt;
    const CHECKPOINT_GUARD rollback(FTCL_ECO_CONTEXT::get().vcm);
    CDB_RE_ROUTING_MODIFIER modifier(ftcl_eco_get_routing(), "min_delay");
    for (const RECORD_ID root : modifier.get_routing().roots())
        modifier.erase(root);

    const VODAZ::ROUTER_PRIORITIES fastest{{sink, 1}};
    VODAZ::INCREMENTAL_ROUTER router(*CDB_CHIP_DB_ENTRY::get(), {.router_priority = &fastest});
    router.add_connection(sink);
    const VODAZ::IR_RESULT result = router.route_all_new_connections();
    if (!result.routing_succeeded())
        return std::nullopt;
    return result.get_delay_estimate(route_driver_of(sink), sink);
}

/// The whole list for a sink; one segment for a register on the way, and for the key "delay1".
bool get_delay(const ATCL_ARGS& args)
{
    const std::string& key = ftcl_eco_arg(args, 1);
    const std::string& name = ftcl_eco_arg(args, 2);
    CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(name);
    if (!iterm)
        return false;
    CDB_ATOM_ITERM* tlp_iterm = find_tlp_iterm(iterm);
    if (!tlp_iterm)
        return ftcl_eco_refuse("Failed to find TLP iterm: %s", name);

    const bool asks_router = key == "min_delay" || ftcl_eco_arg(args, 3) == "min_delay";
    const std::optional<DELAYS> delays = asks_router ? least_delays(tlp_iterm) : present_delays(tlp_iterm);
    if (delays && key != "delay1" && tlp_iterm == iterm)
        return ftcl_eco_answer(args, format_delays(iterm, *delays));
    const std::optional<size_t> hop = ftcl_eco_get_tlp_hop_index(tlp_iterm, iterm);
    if (!delays || !hop || *hop >= delays->size())
        return ftcl_eco_refuse("Failed to get current delays for connection: %s", name);
    return ftcl_eco_answer(args, stl_sprintf("%d %d", (*delays)[*hop].min, (*delays)[*hop].max));
}

bool get_ir_delay(const ATCL_ARGS& args)
{
    const VCM_RESULT& last = l_eco_state.last_result;
    if (!last.is_ok() || !last.ir_result)
        return ftcl_eco_refuse("Error: No IR result available");
    CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 2));
    if (!iterm)
        return false;
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const RECORD_ID leaf = routing.find(iterm);
    const CDB_ATOM_OTERM* source = leaf == RECORD_ID::NONE ? nullptr : routing.get_oterm(routing.get_root(leaf));
    if (!source)
        return ftcl_eco_refuse("Failed to find src_oterm for iterm: %s", ftcl_eco_arg(args, 2));
    return ftcl_eco_answer(args, format_delays(iterm, last.ir_result->get_delay_estimate(source, iterm)));
}

bool get_remove_node_delay(const ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_node_operand(ftcl_eco_arg(args, 2));
    if (!node)
        return false;
    VODAZ::DELAY_BUDGETS delays;
    std::vector<CDB_ATOM_ITERM*> sinks;
    if (!FTCL_ECO_CONTEXT::get().vcm.get_current_delays_for_remove_node(node, delays, sinks))
        return ftcl_eco_refuse("Failed to get current delays for removing node %s", ftcl_eco_arg(args, 2));
    return ftcl_eco_answer(args, ftcl_eco_format_delay_budgets(sinks, delays));
}

/// Picoseconds, or the word of the report tables where no timed path runs, which no comparison can take for a slack.
bool answer_slack(const ATCL_ARGS& args, PICOSECONDS slack)
{
    return is_known_time(slack) ? ftcl_eco_answer(args, slack) : ftcl_eco_answer(args, FTCL_ECO_NO_SLACK_WORD);
}

bool answer_input_slack(const ATCL_ARGS& args, const std::string& name, bool is_setup)
{
    const CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(name, false);
    if (!iterm)
        return ftcl_eco_refuse("Can't find iterm %s", name);
    return answer_slack(args, is_setup ? ftcl_eco_get_iterm_wns(iterm) : ftcl_eco_get_iterm_hold_slack(iterm));
}

bool answer_output_slack(const ATCL_ARGS& args, const std::string& name, bool is_setup)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name);
    const CDB_ATOM_OTERM* oterm = node ? ftcl_eco_get_data_oterm(node) : ftcl_eco_get_oterm_by_name(name);
    if (!oterm)
        return ftcl_eco_refuse("Can't find node or oterm %s", name);
    return answer_slack(args, is_setup ? ftcl_eco_get_oterm_wns(oterm) : ftcl_eco_get_oterm_hold_slack(oterm));
}

bool get_slack(const ATCL_ARGS& args)
{
    if (!ftcl_eco_require_tdb_netlist())
        return false;
    const std::string& key = ftcl_eco_arg(args, 1);
    const std::string& check = ftcl_eco_arg(args, 2);
    const std::string& name = ftcl_eco_arg(args, 3);
    if (check != "setup" && check != "hold")
        return ftcl_eco_refuse("Error: must specify setup or hold");
    // Its answer would be the mark of a missing slack, which reads as a number.
    if (const TDB_TIMING_MODEL corner(TDB_MANAGER::get()->get_current_corner());
        check == "setup" && corner.is_hold_only_corner())
        return ftcl_eco_refuse("Corner %s has no setup analysis; eco set_corner chooses another",
                               corner.get_debug_string());
    ftcl_eco_note_slack_corner();
    const bool is_input = key == "input_slack" || (key == "slack" && ftcl_eco_find_iterm(name, true));
    return (is_input ? answer_input_slack : answer_output_slack)(args, name, check == "setup");
}

bool get_wns_cost(const ATCL_ARGS& args)
{
    ftcl_eco_note_slack_corner();
    return ftcl_eco_answer(args, ftcl_eco_get_wns_cost());
}

const FTCL_ECO_INFO_KEYS l_keys{
    {"delay", get_delay},
    {"delays", get_delay},
    {"delay1", get_delay},
    {"min_delay", get_delay},
    {"ir_delay", get_ir_delay},
    {"ir_delays", get_ir_delay},
    {"remove_node_delay", get_remove_node_delay},
    {"remove_node_delays", get_remove_node_delay},
    {"input_slack", get_slack},
    {"output_slack", get_slack},
    {"slack", get_slack},
    {"wns_cost", get_wns_cost},
};

} // namespace
