#include "fitter/ftcl/reports/console_tables.h"

#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/reports/columns.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"

#include <algorithm>

namespace {

struct WIDTH {
    int minimum;
    bool grows; // to the longest data cell; the header does not count
};

constexpr WIDTH at_least(int minimum)
{
    return {minimum, true};
}

constexpr WIDTH fixed(int width)
{
    return {width, false};
}

constexpr WIDTH SLACK = fixed(13);

// A layout may go on with the slack columns of the timed form; a table without them ignores those.
void print_table(const RDB_ROW& header, const std::vector<RDB_ROW>& rows, const std::vector<WIDTH>& layout)
{
    std::vector<int> widths;
    for (size_t column = 0; column < header.size(); ++column) {
        int width = layout.at(column).minimum;
        for (const RDB_ROW& row : rows) {
            if (layout[column].grows)
                width = std::max(width, static_cast<int>(row.at(column).size()));
        }
        widths.push_back(width);
    }
    ftcl_eco_post_line("info", ftcl_eco_report_format_line(header, widths));
    for (const RDB_ROW& row : rows)
        ftcl_eco_post_line("info", ftcl_eco_report_format_line(row, widths));
}

// The slacks of a table are those of one corner, which can differ from the worst of the design.
void post_corner_line(bool with_timing)
{
    if (with_timing)
        ftcl_eco_post_line("info", "Slacks at corner " + ftcl_eco_slack_corner_name());
}

RDB_ROW labelled(const char* label, RDB_ROW row)
{
    row.insert(row.begin(), label);
    return row;
}

RDB_ROW without_first(const RDB_ROW& row)
{
    return {row.begin() + 1, row.end()};
}

} // namespace

std::string ftcl_eco_report_format_line(const RDB_ROW& vec, std::vector<int> widths)
{
    if (widths.empty())
        widths.resize(vec.size());
    MSG_ASSERT(vec.size() == widths.size());
    std::string line;
    for (size_t column = 0; column < vec.size(); ++column)
        line += fmt::format("{}{:>{}}", column > 0 ? "  " : "", vec[column], widths[column]);
    return line;
}

std::vector<std::string> ftcl_eco_report_table_to_tcl_list(const FTCL_ECO_REPORT_ROW& table)
{
    std::vector<std::string> lines{ftcl_eco_report_format_line(table.m_columns)};
    for (const RDB_ROW& row : table.m_rows)
        lines.push_back(ftcl_eco_report_format_line(row));
    return lines;
}

void ftcl_eco_report_print_connection_table(const FTCL_ECO_REPORT_ROW& table)
{
    print_table(table.m_columns, table.m_rows,
                {at_least(11), at_least(11), at_least(15), at_least(9), at_least(9), at_least(13), fixed(15), fixed(12),
                 fixed(10)});
    post_corner_line(table.m_columns.size() > FTCL_ECO_CONNECTION_COLUMNS.plain.size());
}

void ftcl_eco_report_print_port_tables(const FTCL_ECO_REPORT_ROW& inputs, const FTCL_ECO_REPORT_ROW& outputs)
{
    std::vector<RDB_ROW> rows;
    for (const RDB_ROW& row : inputs.m_rows)
        rows.push_back(labelled("Input", row));
    for (const RDB_ROW& row : outputs.m_rows)
        rows.push_back(labelled("Output", row));

    const bool with_timing = inputs.m_columns.size() > 2;
    print_table(labelled("Type", inputs.m_columns), rows,
                with_timing ? std::vector{fixed(6), at_least(4), SLACK, SLACK, at_least(11)}
                            : std::vector{fixed(6), at_least(4), at_least(11)});
    post_corner_line(with_timing);
}

void ftcl_eco_report_print_legal_location_table(const FTCL_ECO_REPORT_ROW& table)
{
    std::vector<RDB_ROW> rows; // without the node's name, which is the same in all
    for (const RDB_ROW& row : table.m_rows)
        rows.push_back(without_first(row));
    print_table(without_first(table.m_columns), rows, {at_least(8), SLACK, SLACK, SLACK, SLACK});
    post_corner_line(table.m_columns.size() > FTCL_ECO_LEGAL_LOCATION_COLUMNS.plain.size());
}

void ftcl_eco_report_print_illegal_location_table(const FTCL_ECO_REPORT_ROW& table)
{
    print_table(table.m_columns, table.m_rows, {at_least(8), fixed(0)});
}

void ftcl_eco_report_print_unplaced_node_table(const FTCL_ECO_REPORT_ROW& table)
{
    print_table(table.m_columns, table.m_rows, {at_least(4), at_least(9)});
}
