#include "fitter/ftcl/reports/change_tables.h"

#include "platform/core/text.h"
#include "platform/reports/rdb_names.h"

#include <boost/algorithm/string/trim.hpp>
#include <fmt/format.h>

namespace {

struct CELL {
    const char* column;
    std::string text;
};

FTCL_ECO_REPORT_ROW make_change_table(const char* title, std::vector<CELL> cells, int checkpoint)
{
    cells.insert(cells.begin(), {FTCL_ECO_PRE_CID_COLUMN, std::to_string(checkpoint - 1)});
    cells.push_back({FTCL_ECO_ITERATION_COLUMN, "Current"});
    cells.push_back({FTCL_ECO_CHECKPOINT_COLUMN, std::to_string(checkpoint)});

    FTCL_ECO_REPORT_ROW table;
    table.m_title = title;
    table.m_hidden_columns = {0};
    table.m_actions = {ftcl_eco_report_make_action("Revert to Before this Change", "Revert to before this change",
                                                   "restore_eco_checkpoint %COL_0%")};
    RDB_ROW& row = table.m_rows.emplace_back();
    for (CELL& cell : cells) {
        table.m_columns.emplace_back(cell.column);
        row.push_back(std::move(cell.text));
    }
    return table;
}

} // namespace

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_node_change_table(const std::string& action, const std::string& name,
                                                           const std::string& type, int checkpoint)
{
    return make_change_table(RDB_ECO_NODE_CHANGES, {{"Action", action}, {"Name", name}, {"Type", type}}, checkpoint);
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_connection_change_table(const std::string& action, const std::string& source,
                                                                 const std::string& node, const std::string& port,
                                                                 const std::string& reason, int checkpoint)
{
    return make_change_table(RDB_ECO_CONNECTION_CHANGES,
                             {{"Action", action},
                              {"Source Output Signal", source},
                              {"Destination Node", node},
                              {"Destination Port", gen_toupper(port)},
                              {"Reason", reason}},
                             checkpoint);
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_io_setting_change_table(const std::string& pin, const std::string& setting,
                                                                 const std::string& old_value,
                                                                 const std::string& new_value, int checkpoint)
{
    return make_change_table(
        RDB_ECO_IO_SETTING_CHANGES,
        {{"I/O Setting", setting}, {"Pin", pin}, {"Original Value", old_value}, {"Changed Value", new_value}},
        checkpoint);
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_lutmask_change_table(const std::string& action, const std::string& node,
                                                              uint64_t old_mask, uint64_t new_mask,
                                                              const std::string& equation, int checkpoint)
{
    const std::string suffix = equation.empty() ? "" : "(" + gen_toupper(boost::trim_copy(equation)) + ")";
    return make_change_table(RDB_ECO_LUTMAKS_CHANGES,
                             {{"Action", action},
                              {"Node", node},
                              {"Original Value", fmt::format("{:#x}", old_mask)},
                              {"Changed Value", fmt::format("{:#x}{}", new_mask, suffix)}},
                             checkpoint);
}

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_placement_change_table(const std::string& name, const std::string& location,
                                                                int checkpoint)
{
    return make_change_table(RDB_ECO_PLACEMENT_CHANGES, {{"Name", name}, {"Location", location}}, checkpoint);
}
