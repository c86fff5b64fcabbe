#pragma once

#include "platform/reports/rdb_folder.h"

// The stored form of a report.

std::string rdb_to_json(const RDB_FOLDER_OBJECT& folder);

// Throws a USER_ERROR for a damaged or foreign text.
std::unique_ptr<RDB_FOLDER_OBJECT> rdb_from_json(std::string_view text);
