// The ports of one node with their signals, and the nodes that wait for a place.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/queries/ftcl_eco_node_reports.h"
#include "fitter/ftcl/reports/console_tables.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/reports/query_tables.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>

namespace {

/// The terminals of a box are ports of its partition, and have no slacks of their own to show.
template <class TERMINAL>
FTCL_ECO_PORT_SIGNAL signal_at(const TERMINAL* terminal, const CDB_ATOM_OTERM* source, bool timing)
{
    const FTCL_ECO_TERMINAL_SLACKS slacks = timing && !terminal->get_my_node()->is_box()
                                                ? ftcl_eco_get_terminal_slacks(terminal)
                                                : FTCL_ECO_TERMINAL_SLACKS{};
    return {source->get_string_hpath(), slacks.setup, slacks.hold};
}

/// None for an input of a cell that is not connected.
std::optional<FTCL_ECO_PORT_SIGNAL> describe(const CDB_ATOM_ITERM* iterm, bool timing)
{
    if (const CDB_ATOM_OTERM* driver = iterm->get_source(CDB_TRAVERSE::LOCAL))
        return signal_at(iterm, driver, timing);
    if (iterm->get_my_node()->is_box())
        return FTCL_ECO_PORT_SIGNAL{"none"};
    if (iterm->is_vcc_or_gnd())
        return FTCL_ECO_PORT_SIGNAL{iterm->is_vcc() ? "VCC" : "GND"};
    return std::nullopt;
}

std::optional<FTCL_ECO_PORT_SIGNAL> describe(const CDB_ATOM_OTERM* oterm, bool timing)
{
    return signal_at(oterm, oterm, timing);
}

/// Every port of the node's kind has a row; that of a bus gives way to those of its bits.
template <class DEFINITION, class TERMINAL>
FTCL_ECO_PORT_MAP collect_ports(std::span<const DEFINITION> definitions, std::span<TERMINAL* const> terminals,
                                bool timing)
{
    FTCL_ECO_PORT_MAP ports;
    for (const DEFINITION& definition : definitions)
        ports.try_emplace(std::string(definition.name));
    const std::vector<std::string> keys = ftcl_eco_distinct_port_names(terminals);
    for (const TERMINAL* terminal : terminals) {
        const std::string& key = keys[terminal->get_slot()];
        if (const std::string plain_name = ftcl_eco_displayed_port_name(terminal); plain_name != key)
            ports.erase(plain_name);
        if (const std::optional<FTCL_ECO_PORT_SIGNAL> signal = describe(terminal, timing))
            ports[key] = *signal;
    }
    return ports;
}

bool can_time(const CDB_ATOM_NODE* node, const std::string& name)
{
    return ftcl_eco_require_tdb_netlist() && ftcl_eco_require_clock(node, name, "report legal locations for") &&
           ftcl_eco_check_timing_available(true, "report_ports", "-timing");
}

bool ftcl_eco_vcm_report_ports(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const bool return_result = ftcl_eco_flag_arg(args, 2);
    const bool timing = ftcl_eco_flag_arg(args, 3);
    ftcl_debug_print("report_ports(%s), return_result(%s), timing(%s)", name, return_result ? "true" : "false",
                     timing ? "true" : "false");
    const CDB_ATOM_NODE* node = ftcl_eco_find_reported_node(name);
    if (!node)
        return false;
    if (timing && !can_time(node, name))
        return false;
    if (timing)
        ftcl_eco_legalize_for_slacks();

    // A box has only the ports of its partition.
    const CDB_ATOM_DEFINITION kind = node->is_box() ? CDB_ATOM_DEFINITION{} : CDB_ATOM_DEFINITION::of(node->get_type());
    const FTCL_ECO_REPORT_ROW inputs =
        ftcl_eco_report_make_input_port_table(name, collect_ports(kind.inputs, node->iterms(), timing), timing);
    const FTCL_ECO_REPORT_ROW outputs =
        ftcl_eco_report_make_output_port_table(name, collect_ports(kind.outputs, node->oterms(), timing), timing);
    if (!atcl_is_ipc_sh_mode())
        ftcl_eco_report_print_port_tables(inputs, outputs);
    inputs.add_to_report();
    outputs.add_to_report();
    if (return_result) {
        std::vector<std::string> lines = ftcl_eco_report_table_to_tcl_list(inputs);
        std::ranges::move(ftcl_eco_report_table_to_tcl_list(outputs), std::back_inserter(lines));
        args.ok_list(lines);
    }
    return true;
}

bool ftcl_eco_vcm_report_unplaced_nodes(ATCL_ARGS& args)
{
    const std::vector<CDB_ATOM_NODE*> nodes = FTCL_ECO_CONTEXT::get().get_unplaced_modified_nodes(true);
    const FTCL_ECO_REPORT_ROW table = ftcl_eco_report_make_unplaced_node_table(nodes);
    table.add_to_report();
    if (nodes.empty()) {
        ftcl_eco_post_line("info", "No Unplaced nodes found.");
        return true;
    }
    if (!atcl_is_ipc_sh_mode())
        ftcl_eco_report_print_unplaced_node_table(table);
    if (ftcl_eco_flag_arg(args, 1))
        args.ok_list(ftcl_eco_report_table_to_tcl_list(table));
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"report_ports", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_ports},
    {"report_unplaced_nodes", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_unplaced_nodes},
};

} // namespace
