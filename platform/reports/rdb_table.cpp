#include "platform/reports/rdb_table.h"

#include "platform/core/internal_error.h"

#include <algorithm>

void RDB_TABLE_OBJECT::add_row(RDB_ROW row)
{
    MSG_ASSERT_TEXT(m_rows.empty() || row.size() == m_rows.front().size(),
                    "A row does not match the header of table " + get_name());
    m_rows.push_back(std::move(row));
}

std::optional<size_t> RDB_TABLE_OBJECT::find_col_index(std::string_view header) const
{
    if (m_rows.empty())
        return std::nullopt;
    const auto found = std::ranges::find(m_rows.front(), header);
    return found == m_rows.front().end() ? std::nullopt : std::optional<size_t>(found - m_rows.front().begin());
}

void RDB_TABLE_OBJECT::set_string_element_data(size_t row, size_t column, std::string text)
{
    MSG_ASSERT(row < m_rows.size() && column < m_rows[row].size());
    m_rows[row][column] = std::move(text);
}

void RDB_TABLE_OBJECT::remove_rows_from(size_t row)
{
    if (row < m_rows.size())
        m_rows.resize(std::max<size_t>(row, 1));
}
