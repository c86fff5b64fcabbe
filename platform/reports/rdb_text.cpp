#include "platform/reports/rdb_text.h"

#include "platform/reports/rdb_report.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

/// Cells are padded to the widest of their column, but not past this: a report must grow with what it holds, and one
/// long cell would otherwise widen every row of its table.
constexpr size_t MAX_PADDED_WIDTH = 200;

struct COLUMN {
    unsigned index;
    size_t width = 0;
};

std::vector<COLUMN> shown_columns(const RDB_TABLE_OBJECT& table)
{
    std::vector<COLUMN> columns;
    for (unsigned index = 0; index < table.get_rows().front().size(); ++index) {
        if (std::ranges::count(table.get_hidden_columns(), index) == 0)
            columns.push_back({index});
    }
    for (const RDB_ROW& row : table.get_rows()) {
        for (COLUMN& column : columns)
            column.width = std::max(column.width, std::min(row[column.index].size(), MAX_PADDED_WIDTH));
    }
    return columns;
}

std::string rule(const std::vector<COLUMN>& columns)
{
    std::string line;
    for (const COLUMN& column : columns)
        line += "+" + std::string(column.width + 2, '-');
    return line + "+\n";
}

std::string row_line(const RDB_ROW& row, const std::vector<COLUMN>& columns)
{
    std::string line;
    for (const COLUMN& column : columns)
        line += fmt::format("; {:{}} ", row[column.index], column.width);
    return line + ";\n";
}

struct REPORT_TEXT {
    std::string contents;
    std::string body;

    void add(const RDB_FOLDER_OBJECT& folder, const std::string& outer_number, size_t depth)
    {
        int count = 0;
        for (const auto& object : folder.get_objects()) {
            const std::string number = fmt::format("{}{}.", outer_number, ++count);
            contents += fmt::format("{:{}}{} {}\n", "", 2 * depth, number, object->get_name());
            body += fmt::format("\n{} ", number);
            if (const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(object.get())) {
                body += rdb_table_to_text(*table);
            } else if (const auto* link = dynamic_cast<const RDB_LINK_OBJECT*>(object.get())) {
                const FIO_PATH target = RDB_REPORT::get_text_path(link->get_target());
                body += fmt::format("{}: see {}\n", link->get_name(), target.filename().string());
            } else {
                body += object->get_name() + "\n";
                add(dynamic_cast<const RDB_FOLDER_OBJECT&>(*object), number, depth + 1);
            }
        }
    }
};

} // namespace

std::string rdb_table_to_text(const RDB_TABLE_OBJECT& table)
{
    const std::vector<RDB_ROW>& rows = table.get_rows();
    std::string text = table.get_name() + "\n";
    if (rows.empty())
        return text;

    const std::vector<COLUMN> columns = shown_columns(table);
    text += rule(columns) + row_line(rows.front(), columns) + rule(columns);
    for (size_t row = 1; row < rows.size(); ++row)
        text += row_line(rows[row], columns);
    return rows.size() > 1 ? text + rule(columns) : text;
}

std::string rdb_report_to_text(const RDB_FOLDER_OBJECT& folder, std::string_view title)
{
    REPORT_TEXT text;
    text.add(folder, "", 1);
    return fmt::format("{}\n\nTable of Contents\n{}{}", title, text.contents, text.body);
}
