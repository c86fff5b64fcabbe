#include "fitter/ftcl/reports/report_row.h"

#include "fitter/ftcl/reports/columns.h"
#include "platform/core/picoseconds.h"
#include "platform/reports/rdb_names.h"
#include "platform/reports/rdb_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace {

struct QUERY_FOLDER {
    const FTCL_ECO_COLUMNS& columns;
    std::string_view name;
};

constexpr QUERY_FOLDER QUERY_FOLDERS[] = {
    {FTCL_ECO_PORT_COLUMNS, RDB_ECO_GUI_NODE_PORTS_FOLDER_NAME},
    {FTCL_ECO_LEGAL_LOCATION_COLUMNS, RDB_ECO_GUI_LEGAL_LOCATION_FOLDER_NAME},
    {FTCL_ECO_ILLEGAL_LOCATION_COLUMNS, RDB_ECO_GUI_LEGAL_LOCATION_FOLDER_NAME},
    {FTCL_ECO_CONNECTION_COLUMNS, RDB_ECO_GUI_CONNECTION_REPORT_FOLDER_NAME},
    {FTCL_ECO_ROUTING_COLUMNS, RDB_ECO_GUI_ROUTING_REPORT_FOLDER_NAME},
    {FTCL_ECO_LOCATION_NODES_COLUMNS, RDB_ECO_GUI_NODES_AT_LOCATION_REPORT_FOLDER_NAME},
};

std::unique_ptr<RDB_TABLE_OBJECT> create_table(const FTCL_ECO_REPORT_HEADER& header)
{
    if (header.m_actions.empty())
        return std::make_unique<RDB_TABLE_OBJECT>(header.m_title);
    auto table = std::make_unique<RDB_TCL_TABLE_OBJECT>(header.m_title);
    for (const FTCL_ECO_REPORT_ACTION& action : header.m_actions)
        table->add_cmd_template(action);
    return table;
}

} // namespace

FTCL_ECO_REPORT_ACTION ftcl_eco_report_make_action(std::string_view label, std::string_view description,
                                                   std::string_view command)
{
    return {std::string(label), std::string(label), std::string(description),
            fmt::format("itc_backend_cmd -creator fitwq_tcl_console {{{}}} ", command)};
}

void FTCL_ECO_REPORT_ROW::add_to_report() const
{
    ftcl_eco_report_file_table(ftcl_eco_report_build_table(*this), ftcl_eco_report_folder_for_table(*this));
}

RDB_FOLDER_OBJECT* ftcl_eco_report_find_folder(std::string_view name, bool create)
{
    RDB_FOLDER_OBJECT& main_folder = RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder();
    return create ? &main_folder.get_or_create_folder(name) : main_folder.find_folder(name);
}

std::unique_ptr<RDB_TABLE_OBJECT> ftcl_eco_report_build_table(const FTCL_ECO_REPORT_ROW& table)
{
    std::unique_ptr<RDB_TABLE_OBJECT> built = create_table(table);
    built->add_row(table.m_columns);
    for (const RDB_ROW& row : table.m_rows)
        built->add_row(row);
    built->hide_columns(table.m_hidden_columns);
    return built;
}

void ftcl_eco_report_file_table(std::unique_ptr<RDB_TABLE_OBJECT> table, std::string_view folder_name)
{
    RDB_FOLDER_OBJECT& folder = *ftcl_eco_report_find_folder(folder_name, true);
    const bool is_query = table->get_name() == RDB_ECO_UNPLACED_NODES ||
                          std::ranges::count(QUERY_FOLDERS, folder_name, &QUERY_FOLDER::name) > 0;
    if (is_query)
        folder.replace(std::move(table));
    else
        folder.merge(std::move(table));
}

std::string_view ftcl_eco_report_folder_for_table(const FTCL_ECO_REPORT_HEADER& table)
{
    for (const QUERY_FOLDER& folder : QUERY_FOLDERS) {
        if (folder.columns.matches(table.m_columns))
            return folder.name;
    }
    return RDB_ECO_GUI_CHANGE_FOLDER_NAME;
}

std::string ftcl_eco_slack_to_string(int slack)
{
    return is_known_time(slack) ? fmt::format("{:.3f}", slack / 1000.0) : std::string(FTCL_ECO_NO_SLACK_WORD);
}
