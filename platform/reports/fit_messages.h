#pragma once

#include <string_view>

// The fit report keeps the messages of each fit stage in a table of its own, "<Stage> Messages" in the folder
// "Fitter Messages", so that a fit run stage by stage, in several processes, still shows what each stage said.

inline constexpr char RDB_FIT_MESSAGES_FOLDER_NAME[] = "Fitter Messages";

// From now on, every message posted in this process is a row of the table of that stage ("plan" to "finalize"),
// after the rows that it has already. Rows: Type, ID and Message; a sub-message is a row of its own, indented.
void frpt_create_split_fit_message_report(std::string_view stage);
// The table that a stage's messages go to.
std::string frpt_split_fit_message_table_name(std::string_view stage);
