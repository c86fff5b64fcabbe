#pragma once

#include "fitter/ftcl/reports/report_row.h"
#include "platform/reports/rdb_names.h"

#include <cstdint>

// One-row tables that describe a change, for ftcl_eco_report_record_change.
// `checkpoint` is the size of the checkpoint stack after the change.

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_node_change_table(const std::string& action, const std::string& name,
                                                           const std::string& type, int checkpoint);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_connection_change_table(const std::string& action, const std::string& source,
                                                                 const std::string& node, const std::string& port,
                                                                 const std::string& reason, int checkpoint);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_io_setting_change_table(const std::string& pin, const std::string& setting,
                                                                 const std::string& old_value,
                                                                 const std::string& new_value, int checkpoint);

// The equation may be empty.
FTCL_ECO_REPORT_ROW ftcl_eco_report_make_lutmask_change_table(const std::string& action, const std::string& node,
                                                              uint64_t old_mask, uint64_t new_mask,
                                                              const std::string& equation, int checkpoint);

FTCL_ECO_REPORT_ROW ftcl_eco_report_make_placement_change_table(const std::string& name, const std::string& location,
                                                                int checkpoint);

// The reason of a connection change that followed from the user's, on another slice of the same RAM.
inline constexpr char FTCL_ECO_AUTO_RAM_REASON[] = "Auto RAM ECO";

// The columns that frame every change table, and tell the state of a row.
inline constexpr char FTCL_ECO_PRE_CID_COLUMN[] = "Pre_CID";
inline constexpr const char* FTCL_ECO_ITERATION_COLUMN = RDB_ECO_ITERATION_COLUMN;
inline constexpr char FTCL_ECO_CHECKPOINT_COLUMN[] = "Checkpoint";
