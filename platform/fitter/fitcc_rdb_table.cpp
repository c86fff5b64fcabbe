#include "platform/fitter/fitcc_rdb_table.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/reports/rdb_report.h"

FITCC_RDB_NETLIST_MOD::FITCC_RDB_NETLIST_MOD(const CDB_ATOM_NODE* atom, NETLIST_MOD_ACTION what)
    : node(atom->get_string_hpath()), type(atom->get_type()), action(what)
{
}

void FITCC_RDB_NETLIST_MOD::set_dest_node(const CDB_ATOM_NODE* atom)
{
    destination = atom->get_string_hpath();
}

void FITCC_RDB_TABLE::add_netlist_modification(FITCC_RDB_NETLIST_MOD row)
{
    if (row.reason == NETLIST_MOD_REASON::NONE && !m_reasons.empty())
        row.reason = m_reasons.back();
    m_rows.push_back(std::move(row));
}

void FITCC_RDB_TABLE::flush()
{
    if (m_rows.empty())
        return;
    const auto name = [](auto value) { return std::string(enum_number(value) == 0 ? "" : enum_name(value)); };
    auto table = std::make_unique<RDB_TABLE_OBJECT>(std::string(TITLE));
    table->add_row({"Node", "Type", "Action", "Operation", "Reason", "Node Port", "Destination Node"});
    for (const FITCC_RDB_NETLIST_MOD& row : std::exchange(m_rows, {}))
        table->add_row({row.node, name(row.type), name(row.action), name(m_algorithm), name(row.reason),
                        row.source_port, row.destination});
    RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().merge(std::move(table));
}
