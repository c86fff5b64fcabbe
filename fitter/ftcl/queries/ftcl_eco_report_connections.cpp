// Tables of the connections that leave a node, arrive at one, or run between two. Words appear as they were typed.
// A node that is not found is an error for the user, but no failure of the subcommand.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/queries/ftcl_eco_node_reports.h"
#include "fitter/ftcl/reports/console_tables.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/reports/query_tables.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>

namespace {

/// One end of a connection, as its three cells.
struct END {
    std::string node;
    std::string port;
    std::string location;
};

END typed_end(const CDB_ATOM_NODE* node, const std::string& name, const std::string& port)
{
    return {name, port, ftcl_eco_get_node_location_name(node)};
}

template <class TERMINAL>
END far_end(const TERMINAL* terminal)
{
    const CDB_ATOM_NODE* node = terminal->get_my_node();
    return typed_end(node, node->get_instance_name()->get_short_hpath(), ftcl_eco_displayed_port_name(terminal));
}

class CONNECTION_REPORT {
public:
    /// The words return_result and timing are the last two of every call; `first_flag` is the number of the first.
    CONNECTION_REPORT(const ATCL_ARGS& args, int first_flag)
        : m_args(args),
          m_return_result(ftcl_eco_flag_arg(args, first_flag)),
          m_timing(ftcl_eco_flag_arg(args, first_flag + 1))
    {
    }

    /// Before the first row.
    bool prepare_timing() const
    {
        if (!m_timing)
            return true;
        if (!ftcl_eco_require_tdb_netlist())
            return false;
        ftcl_eco_legalize_for_slacks();
        return true;
    }

    /// The limit stops the walk between two fanouts, so the rows behind a boundary may exceed it.
    void collect_connections_from_oterm(const CDB_ATOM_OTERM* oterm, const END& source, int limit)
    {
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL);
             fanout && std::ssize(m_rows) < limit; fanout = fanout->get_next_fanout()) {
            if (const CDB_ATOM_OTERM* beyond = cdb_hier_get_equivalent_oterm(fanout)) {
                for (const CDB_ATOM_ITERM* sink : beyond->fanout())
                    add_row(source, far_end(sink), true, sink);
            }
            add_row(source, far_end(fanout), false, fanout);
        }
    }

    void collect_connections_to_iterm(const CDB_ATOM_ITERM* iterm, const END& destination)
    {
        if (const CDB_ATOM_OTERM* driver = iterm->get_source(CDB_TRAVERSE::LOCAL))
            add_row(far_end(driver), destination, false, iterm);
    }

    template <class TERMINAL>
    void add_row(const END& from, const END& to, bool crosses_partition, const TERMINAL* timed_terminal)
    {
        RDB_ROW row{from.node, from.port, from.location, to.node, to.port, to.location};
        row.emplace_back(crosses_partition ? "True" : "False");
        if (m_timing) {
            const FTCL_ECO_TERMINAL_SLACKS slacks = ftcl_eco_get_terminal_slacks(timed_terminal);
            row.push_back(ftcl_eco_slack_to_string(slacks.setup));
            row.push_back(ftcl_eco_slack_to_string(slacks.hold));
        }
        m_rows.push_back(std::move(row));
    }

    /// Files it, prints it and answers.
    bool finish(std::string title)
    {
        const FTCL_ECO_REPORT_ROW table =
            ftcl_eco_report_make_connection_table(std::move(title), std::move(m_rows), m_timing);
        table.add_to_report();
        if (!atcl_is_ipc_sh_mode())
            ftcl_eco_report_print_connection_table(table);
        if (m_return_result)
            m_args.ok_list(ftcl_eco_report_table_to_tcl_list(table));
        else
            m_args.ok(1);
        return true;
    }

private:
    const ATCL_ARGS& m_args;
    bool m_return_result;
    bool m_timing;
    std::vector<RDB_ROW> m_rows;
};

int read_limit(const ATCL_ARGS& args, int number)
{
    return args.get_int_arg_pos_option("arg" + std::to_string(number)).value_or(INT_MAX);
}

/// "PORT" or "PORT[index]". A box shows each port once, by its name alone, so that name needs no index; one typed with
/// an index must still be the terminal's.
template <class TERMINAL>
const TERMINAL* find_port(std::span<TERMINAL* const> terminals, const std::string& text)
{
    const bool has_index = text.ends_with(']');
    const FTCL_ECO_PORT_TEXT wanted = has_index ? ftcl_eco_split_port_text(text) : FTCL_ECO_PORT_TEXT{text};
    const auto found = std::ranges::find_if(terminals, [&](const TERMINAL* terminal) {
        return ftcl_eco_displayed_port_name(terminal) == wanted.name &&
               (terminal->get_literal_index() == wanted.index || (!has_index && terminal->get_my_node()->is_box()));
    });
    return found == terminals.end() ? nullptr : *found;
}

bool ftcl_eco_vcm_report_connections_src(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const CDB_ATOM_NODE* node = ftcl_eco_find_reported_node(name);
    if (!node)
        return false;
    CONNECTION_REPORT report(args, 3);
    if (!report.prepare_timing())
        return false;
    const std::vector<std::string> ports = ftcl_eco_distinct_port_names(node->oterms());
    for (const CDB_ATOM_OTERM* oterm : node->oterms())
        report.collect_connections_from_oterm(oterm, typed_end(node, name, ports[oterm->get_slot()]),
                                              read_limit(args, 2));
    return report.finish("All Connections from " + name);
}

bool ftcl_eco_vcm_report_connections_src_port(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const std::string& port = ftcl_eco_arg(args, 2);
    const CDB_ATOM_NODE* node = ftcl_eco_find_reported_node(name);
    if (!node)
        return false;
    const CDB_ATOM_OTERM* oterm = find_port(node->oterms(), port);
    if (!oterm)
        ftcl_eco_post_msg(ftcl_msg_eco_output_port_not_found(port, name));
    CONNECTION_REPORT report(args, 4);
    if (!oterm || !report.prepare_timing())
        return false;
    report.collect_connections_from_oterm(oterm, typed_end(node, name, port), read_limit(args, 3));
    return report.finish(stl_sprintf("Connections from %s, Port %s", name, port));
}

bool ftcl_eco_vcm_report_connections_dest(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const CDB_ATOM_NODE* node = ftcl_eco_find_reported_node(name);
    if (!node)
        return false;
    CONNECTION_REPORT report(args, 2);
    if (!report.prepare_timing())
        return false;
    const std::vector<std::string> ports = ftcl_eco_distinct_port_names(node->iterms());
    for (const CDB_ATOM_ITERM* iterm : node->iterms())
        report.collect_connections_to_iterm(iterm, typed_end(node, name, ports[iterm->get_slot()]));
    return report.finish("All Connections to " + name);
}

bool ftcl_eco_vcm_report_connections_dest_port(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    const std::string& port = ftcl_eco_arg(args, 2);
    const CDB_ATOM_NODE* node = ftcl_eco_find_reported_node(name);
    if (!node)
        return false;
    const CDB_ATOM_ITERM* iterm = find_port(node->iterms(), port);
    if (!iterm)
        ftcl_eco_post_msg(ftcl_msg_eco_input_port_not_found(port, name));
    CONNECTION_REPORT report(args, 3);
    if (!iterm || !report.prepare_timing())
        return false;
    report.collect_connections_to_iterm(iterm, typed_end(node, name, port));
    return report.finish(stl_sprintf("Connections to %s, Port %s", name, port));
}

/// Unlike the others, it shows the slacks of the source.
bool ftcl_eco_vcm_report_connections_src_dest(ATCL_ARGS& args)
{
    const std::string& source_name = ftcl_eco_arg(args, 1);
    const std::string& sink_name = ftcl_eco_arg(args, 2);
    const CDB_ATOM_NODE* source = ftcl_eco_find_reported_node(source_name);
    const CDB_ATOM_NODE* sink = source ? ftcl_eco_find_reported_node(sink_name) : nullptr;
    if (!sink)
        return true;
    CONNECTION_REPORT report(args, 3);
    if (!report.prepare_timing())
        return false;
    const std::vector<std::string> outputs = ftcl_eco_distinct_port_names(source->oterms());
    const std::vector<std::string> inputs = ftcl_eco_distinct_port_names(sink->iterms());
    for (const CDB_ATOM_ITERM* iterm : sink->iterms()) {
        const CDB_ATOM_OTERM* driver = iterm->get_source(CDB_TRAVERSE::LOCAL);
        if (driver && driver->get_my_node() == source)
            report.add_row(typed_end(source, source_name, outputs[driver->get_slot()]),
                           typed_end(sink, sink_name, inputs[iterm->get_slot()]), false, driver);
    }
    return report.finish(stl_sprintf("Connections from %s to %s", source_name, sink_name));
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"report_connections_src", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_connections_src},
    {"report_connections_src_port", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_connections_src_port},
    {"report_connections_dest", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_connections_dest},
    {"report_connections_dest_port", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_connections_dest_port},
    {"report_connections_src_dest", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_report_connections_src_dest},
};

} // namespace
