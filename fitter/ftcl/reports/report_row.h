#pragma once

#include "platform/reports/rdb_folder.h"

#include <string_view>

// One action that a front end offers on the rows of a table.
using FTCL_ECO_REPORT_ACTION = RDB_CMD_TEMPLATE;

// The action that runs a command, in which %COL_n% stands for the row's cell in column n, in the fitter's console.
FTCL_ECO_REPORT_ACTION ftcl_eco_report_make_action(std::string_view label, std::string_view description,
                                                   std::string_view command);

struct FTCL_ECO_REPORT_HEADER {
    std::string m_title;
    RDB_ROW m_columns;
    std::vector<FTCL_ECO_REPORT_ACTION> m_actions;
    std::vector<unsigned> m_hidden_columns;
};

// A whole table, as the ECO commands make it before it is printed, answered or filed.
struct FTCL_ECO_REPORT_ROW : FTCL_ECO_REPORT_HEADER {
    std::vector<RDB_ROW> m_rows;

    // Files the table in the folder of the fit report that suits its columns.
    void add_to_report() const;
};

// The folder of that name in the fit report; null if it is missing and not to be created.
RDB_FOLDER_OBJECT* ftcl_eco_report_find_folder(std::string_view name, bool create);

std::unique_ptr<RDB_TABLE_OBJECT> ftcl_eco_report_build_table(const FTCL_ECO_REPORT_ROW& table);

// The answer to a query replaces an older one; the rows of a change table are appended.
void ftcl_eco_report_file_table(std::unique_ptr<RDB_TABLE_OBJECT> table, std::string_view folder_name);

std::string_view ftcl_eco_report_folder_for_table(const FTCL_ECO_REPORT_HEADER& table);

/// What a slack reads where no timed path runs, in the tables and the answers of the queries alike.
constexpr std::string_view FTCL_ECO_NO_SLACK_WORD = "Invalid";

// Picoseconds as nanoseconds with three decimals; FTCL_ECO_NO_SLACK_WORD for the two values that mean no slack.
std::string ftcl_eco_slack_to_string(int slack);
