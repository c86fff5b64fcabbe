#pragma once

#include "platform/reports/rdb_folder.h"

// Reports as plain text. Hidden columns are left out.

// The table's name over a ruled grid.
std::string rdb_table_to_text(const RDB_TABLE_OBJECT& table);

// The title, a table of contents, and everything below the folder.
std::string rdb_report_to_text(const RDB_FOLDER_OBJECT& folder, std::string_view title);
