// How a net is routed: the whole way to one input, or one step from a routing record.

#include "fitter/ftcl/basic/ftcl_eco_basic.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/edits/ftcl_eco_connect.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/reports/query_tables.h"
#include "platform/core/text.h"
#include "platform/device/dygr_route_info.h"

namespace {

enum COLUMN { NAME, FANOUT };

std::string name_of(const CDB_RE_ROUTING& routing, RECORD_ID record)
{
    if (routing.is_element(record))
        return routing.get_dygr_route_info().get_name(routing.get_gid(record));
    if (routing.is_virtual(record))
        return {};
    return routing.is_sink(record) ? ftcl_eco_iterm_name(routing.get_iterm(record))
                                   : ftcl_eco_oterm_name(routing.get_oterm(record));
}

std::vector<RDB_ROW> make_rows(const CDB_RE_ROUTING& routing, const std::vector<RECORD_ID>& records)
{
    std::vector<RDB_ROW> rows;
    for (const RECORD_ID record : records) {
        const int fanout = routing.get_child_count(record);
        rows.push_back(
            {name_of(routing, record), fanout == 0 ? "" : std::to_string(fanout), std::to_string(index_of(record))});
    }
    return rows;
}

/// The header and the rows, in two right-aligned columns.
std::vector<std::string> align_rows(std::vector<RDB_ROW> rows)
{
    rows.insert(rows.begin(), {"Location or Port", "Fanout"});
    size_t name_width = 0;
    size_t fanout_width = 0;
    for (const RDB_ROW& row : rows) {
        name_width = std::max(name_width, row[NAME].size());
        fanout_width = std::max(fanout_width, row[FANOUT].size());
    }
    std::vector<std::string> lines;
    for (const RDB_ROW& row : rows)
        lines.push_back(fmt::format("{:>{}}    {:>{}}", row[NAME], name_width, row[FANOUT], fanout_width));
    return lines;
}

void ftcl_eco_print_routing_rows(const std::vector<RDB_ROW>& rows)
{
    for (const std::string& line : align_rows(rows))
        ftcl_eco_post_line("info", line);
}

/// Commands that print the rows when they are evaluated.
std::vector<std::string> ftcl_eco_format_routing_rows(const std::vector<RDB_ROW>& rows)
{
    std::vector<std::string> commands;
    for (const std::string& line : align_rows(rows))
        commands.push_back("post_message -type info " + gen_tcl_quoted(line));
    return commands;
}

/// Here, and nowhere else, the case of the port's name counts.
const CDB_ATOM_ITERM* find_sink(const std::string& node, const std::string& port)
{
    if (!FTCL_ECO_BASIC::find_atom(node))
        return nullptr;
    const std::string_view port_name = ftcl_eco_split_port_text(port).name;
    CDB_ATOM_ITERM* iterm = ftcl_eco_get_iterm_of_node(node, port);
    if (!iterm || iterm->get_wysiwyg_port_name() != port_name) {
        ftcl_eco_post_msg(ftcl_msg_eco_input_port_not_found(port_name, node));
        return nullptr;
    }
    // The route to an output pin ends at its buffer.
    const CDB_ATOM_ITERM* buffer_input = iterm->get_my_node()->is_port() ? ftcl_eco_get_port_iterm(iterm) : nullptr;
    return buffer_input ? buffer_input : iterm;
}

} // namespace

int report_routing(ATCL_ARGS& args)
{
    const std::string& node = args.get_one_arg_option("to");
    const std::string& port = args.get_one_arg_option("to_port");
    const CDB_ATOM_ITERM* iterm = ftcl_eco_require_design() ? find_sink(node, port) : nullptr;
    if (!iterm)
        return TCL_ERROR;

    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const RECORD_ID sink = routing.find_through_register(iterm);
    const std::vector<RDB_ROW> rows =
        make_rows(routing, sink == RECORD_ID::NONE ? std::vector<RECORD_ID>{} : routing.path_to(sink));
    if (!atcl_is_ipc_sh_mode())
        ftcl_eco_print_routing_rows(rows);
    ftcl_eco_report_make_routing_table(stl_sprintf("Routing to %s Port %s", node, port), rows).add_to_report();
    return args.is_option_given("return_result") ? args.ok_list(ftcl_eco_format_routing_rows(rows)) : args.ok();
}

int report_routing_step(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const int rid = *args.get_int_arg_option("rid");
    const RECORD_ID record{rid};
    if (!routing.is_live(record)) {
        ftcl_eco_post_error("Invalid routing id %d", rid);
        return TCL_ERROR;
    }

    // The actions of the routing table rely on "fanin" listing the children.
    const bool lists_children = args.get_one_arg_option("direction") == "fanin";
    std::vector<RECORD_ID> neighbours;
    if (lists_children)
        neighbours = routing.children(record);
    else if (routing.get_parent(record) != RECORD_ID::NONE)
        neighbours = {routing.get_parent(record)};
    const std::string title = (lists_children ? "Fan-out of " : "Fan-in of ") + name_of(routing, record);
    ftcl_eco_report_make_routing_table(title, make_rows(routing, neighbours)).add_to_report();
    return args.ok();
}
