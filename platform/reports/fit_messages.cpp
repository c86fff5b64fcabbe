#include "platform/reports/fit_messages.h"

#include "platform/core/messages.h"
#include "platform/reports/rdb_report.h"

#include <cctype>

namespace {

constexpr size_t INDENT = 4;

void add_rows(RDB_TABLE_OBJECT& table, const MSG_POST& message, size_t depth)
{
    table.add_row({std::string(msg_severity_word(message.type())), message.id() ? std::to_string(message.id()) : "",
                   std::string(depth * INDENT, ' ') + message.text()});
    for (const MSG_POST& sub_message : message.sub_messages())
        add_rows(table, sub_message, depth + 1);
}

// Looked up for each message: a new fit empties the fit report, tables and all.
RDB_TABLE_OBJECT& table_of(const std::string& name)
{
    RDB_FOLDER_OBJECT& folder =
        RDB_REPORT::get_report(REPORT_LABEL::FIT).get_main_folder().get_or_create_folder(RDB_FIT_MESSAGES_FOLDER_NAME);
    if (RDB_TABLE_OBJECT* table = folder.find_table(name))
        return *table;
    return folder.create_table(name, {"Type", "ID", "Message"});
}

} // namespace

std::string frpt_split_fit_message_table_name(std::string_view stage)
{
    std::string name(stage);
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name + " Messages";
}

void frpt_create_split_fit_message_report(std::string_view stage)
{
    const std::string name = frpt_split_fit_message_table_name(stage);
    table_of(name);
    msg_get_default_report().set_listener([name](const MSG_POST& message) { add_rows(table_of(name), message, 0); });
}
