#include "fitter/ftcl/reports/query_tables.h"

#include "fitter/ftcl/reports/columns.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/reports/rdb_names.h"
#include "platform/tcl/interpreter.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

namespace {

struct ACTION {
    std::string_view label;
    std::string_view description;
    std::string_view command;
};

constexpr ACTION CONNECTION_ACTIONS[] = {
    {"Report Source Node Ports", "Report input and output ports of the source node ", "report_ports -name %COL_0%"},
    {"Report Destination Node Ports", "Report input and output ports of the destination node ",
     "report_ports -name %COL_3%"},
    {"Report All Connections from Source Node", "Report all connections from source node ",
     "report_connections -from %COL_0%"},
    {"Report All Connections to Source Node", "Report all connections to source node ",
     "report_connections -to %COL_0%"},
    {"Report All Connections from Destination Node", "Report all connections from destination node ",
     "report_connections -from %COL_3%"},
    {"Report All Connections to Destination Node", "Report all connections to destination node ",
     "report_connections -to %COL_3%"},
    {"Report All Connections from Source Port", "Report all connections from source port ",
     "report_connections -from %COL_0% -from_port %COL_1%"},
    {"Report Routing in This Connection", "Report routing in this connection ",
     "report_routing -to %COL_3% -to_port %COL_4%"},
};

constexpr ACTION LOCATION_NODES_ACTIONS[] = {
    {"Report Node Ports", "Report input and output ports of the node ", "report_ports -name %COL_1%"},
    {"Report All Connections from the Node", "Report all connections from the node ",
     "report_connections -from %COL_1%"},
    {"Report All Connections to the Node", "Report all connections to the node ", "report_connections -to %COL_1%"},
};

// Not swapped: `-direction fanin` lists what an element drives.
constexpr ACTION ROUTING_ACTIONS[] = {
    {"Report Routing Fan-out", "Report fan-out of a routing node ",
     "report_routing_step -rid %COL_2% -direction fanin"},
    {"Report Routing Fan-in", "Report fan-in of a routing node ", "report_routing_step -rid %COL_2% -direction fanout"},
};

constexpr ACTION LEGAL_LOCATION_ACTIONS[] = {
    {"Place Node at this Location", "Place a node at a location", R"(place_node -name %COL_0% -location "%COL_1%" )"},
    {"Report All Nodes at this Location", "Report all nodes at this location",
     R"(report_nodes_at_location -location "%COL_1%" )"},
};

void add_action(FTCL_ECO_REPORT_ROW& table, const ACTION& action)
{
    table.m_actions.push_back(ftcl_eco_report_make_action(action.label, action.description, action.command));
}

FTCL_ECO_REPORT_ROW make_table(std::string title, RDB_ROW columns, std::vector<RDB_ROW> rows,
                               std::span<const ACTION> actions = {})
{
    FTCL_ECO_REPORT_ROW table{{std::move(title), std::move(columns)}, std::move(rows)};
    for (const ACTION& action : actions)
        add_action(table, action);
    return table;
}

void add_timing_action(FTCL_ECO_REPORT_ROW& table, std::string_view capitalised_type)
{
    const std::string type = gen_tolower(capitalised_type);
    add_action(table, {fmt::format("Report {} Timing", capitalised_type),
                       fmt::format("Report {} timing for this connection", type),
                       fmt::format("fitter_report_timing -{} -panel_name {{{} - %COL_0% - %COL_3%}} -from %COL_0% "
                                   "-to %COL_3% -detail full_path",
                                   type, capitalised_type)});
}

// A name such as q[3] must stay one word when the action runs.
std::string as_word(const std::string& name)
{
    return atcl_join_list({name});
}

RDB_ROW ftcl_eco_port_row(const std::string& port, const FTCL_ECO_PORT_SIGNAL& signal, bool with_timing)
{
    if (!with_timing)
        return {port, signal.signal_name};
    if (signal.signal_name == FTCL_ECO_NOT_CONNECTED)
        return {port, "--", "--", signal.signal_name};
    return {port, ftcl_eco_slack_to_string(signal.setup_slack), ftcl_eco_slack_to_string(signal.hold_slack),
            signal.signal_name};
}

FTCL_ECO_REPORT_ROW make_port_table(std::string title, const FTCL_ECO_PORT_MAP& ports, bool with_timing)
{
    std::vector<RDB_ROW> rows;
    for (const auto& [port, signal] : ports)
        rows.push_back(ftcl_eco_port_row(port, signal, with_timing));
    return make_table(std::move(title), FTCL_ECO_PORT_COLUMNS.get(with_timing), std::move(rows));
}

RDB_ROW ftcl_eco_unplaced_node_row(const CDB_ATOM_NODE& node)
{
    return {node.is_ff() ? "FF" : node.is_lcell() ? "LUT" : "Others", node.get_instance_name()->get_short_hpath()};
}

RDB_ROW ftcl_eco_report_make_failure_row(const FTCL_ECO_ILLEGAL_LOCATION& illegal)
{
    const bool is_clock = illegal.result.status == VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL;
    return {illegal.location,
            is_clock ? ftcl_eco_region_failure_text(illegal.clock_failure) : ftcl_eco_vcm_status_text(illegal.result)};
}

RDB_ROW legal_location_row(const FTCL_ECO_PLACEMENT_CANDIDATE& candidate, const std::string& node_name,
                           bool with_timing)
{
    RDB_ROW row{node_name, candidate.location};
    if (with_timing)
        std::ranges::transform(candidate.got_slacks, std::back_inserter(row), ftcl_eco_slack_to_string);
    return row;
}

} // namespace

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_connection_table(std::string title, std::vector<RDB_ROW> rows,
                                                          bool with_timing)
{
    FTCL_ECO_REPORT_ROW table =
        make_table(std::move(title), FTCL_ECO_CONNECTION_COLUMNS.get(with_timing), std::move(rows), CONNECTION_ACTIONS);
    if (with_timing) {
        for (const char* type : {"Setup", "Hold", "Recovery", "Removal"})
            add_timing_action(table, type);
    }
    return table;
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_input_port_table(const std::string& node_name, const FTCL_ECO_PORT_MAP& ports,
                                                          bool with_timing)
{
    FTCL_ECO_REPORT_ROW table = make_port_table(node_name + " - Input Ports", ports, with_timing);
    const size_t signal_column = table.m_columns.size() - 1;
    add_action(table, {"Remove This Connection", "Remove connection from an oterm to a node port",
                       fmt::format("remove_connection -from %COL_{}% -to {} -port %COL_0%", signal_column,
                                   as_word(node_name))});
    add_action(table, {"Report All Connections to Destination Port", "Report all connections to destination port ",
                       fmt::format("report_connections -to {} -to_port %COL_0%", as_word(node_name))});
    return table;
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_output_port_table(const std::string& node_name, const FTCL_ECO_PORT_MAP& ports,
                                                           bool with_timing)
{
    FTCL_ECO_REPORT_ROW table = make_port_table(node_name + " - Output Ports", ports, with_timing);
    add_action(table, {"Report All Connections from Source Port", "Report all connections from source port ",
                       fmt::format("report_connections -from {} -from_port %COL_0%", as_word(node_name))});
    return table;
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_location_nodes_table(std::string title, std::vector<RDB_ROW> rows)
{
    return make_table(std::move(title), FTCL_ECO_LOCATION_NODES_COLUMNS.plain, std::move(rows), LOCATION_NODES_ACTIONS);
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_routing_table(std::string title, std::vector<RDB_ROW> rows)
{
    constexpr unsigned RID_COLUMN = 2;
    FTCL_ECO_REPORT_ROW table =
        make_table(std::move(title), FTCL_ECO_ROUTING_COLUMNS.plain, std::move(rows), ROUTING_ACTIONS);
    table.m_hidden_columns = {RID_COLUMN};
    return table;
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_unplaced_node_table(const std::vector<CDB_ATOM_NODE*>& nodes)
{
    std::vector<RDB_ROW> rows;
    for (const CDB_ATOM_NODE* node : nodes)
        rows.push_back(ftcl_eco_unplaced_node_row(*node));
    std::ranges::stable_sort(rows, [](const RDB_ROW& a, const RDB_ROW& b) { return a.back() < b.back(); });
    return make_table(RDB_ECO_UNPLACED_NODES, {"Type", "Name"}, std::move(rows));
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_illegal_location_table(const std::vector<FTCL_ECO_ILLEGAL_LOCATION>& locations,
                                                                const std::string& node_name)
{
    std::vector<RDB_ROW> rows;
    std::ranges::transform(locations, std::back_inserter(rows), ftcl_eco_report_make_failure_row);
    return make_table("Illegal Locations " + node_name, FTCL_ECO_ILLEGAL_LOCATION_COLUMNS.plain, std::move(rows));
}

FTCL_ECO_REPORT_ROW
ftcl_eco_report_make_legal_location_table(const std::vector<FTCL_ECO_PLACEMENT_CANDIDATE>& candidates,
                                          const std::string& node_name, bool with_timing)
{
    std::vector<RDB_ROW> rows;
    for (const FTCL_ECO_PLACEMENT_CANDIDATE& candidate : candidates)
        rows.push_back(legal_location_row(candidate, node_name, with_timing));
    return make_table(node_name, FTCL_ECO_LEGAL_LOCATION_COLUMNS.get(with_timing), std::move(rows),
                      LEGAL_LOCATION_ACTIONS);
}
