#pragma once

#include "platform/reports/rdb_object.h"

#include <optional>
#include <string_view>
#include <vector>

using RDB_ROW = std::vector<std::string>;

// A table of texts. Row 0 is the header, and every row has as many cells as it.
class RDB_TABLE_OBJECT : public RDB_OBJECT {
public:
    using RDB_OBJECT::RDB_OBJECT;

    void add_row(RDB_ROW row);
    const std::vector<RDB_ROW>& get_rows() const { return m_rows; }
    size_t get_number_of_rows() const { return m_rows.size(); }
    std::optional<size_t> find_col_index(std::string_view header) const;
    void set_string_element_data(size_t row, size_t column, std::string text);
    // Drops that row and the ones after it; the header stays.
    void remove_rows_from(size_t row);

    // Hidden columns keep their cells and their numbers, but are not shown.
    void hide_columns(std::vector<unsigned> columns) { m_hidden_columns = std::move(columns); }
    const std::vector<unsigned>& get_hidden_columns() const { return m_hidden_columns; }

private:
    std::vector<RDB_ROW> m_rows;
    std::vector<unsigned> m_hidden_columns;
};

// An action that a front end offers on a row. In the command, %COL_n% stands for the row's cell in column n.
struct RDB_CMD_TEMPLATE {
    std::string name;
    std::string label;
    std::string description;
    std::string command;
};

// A table with actions.
class RDB_TCL_TABLE_OBJECT : public RDB_TABLE_OBJECT {
public:
    using RDB_TABLE_OBJECT::RDB_TABLE_OBJECT;

    void add_cmd_template(RDB_CMD_TEMPLATE command) { m_cmds.push_back(std::move(command)); }
    void clear_cmds() { m_cmds.clear(); }
    const std::vector<RDB_CMD_TEMPLATE>& get_cmds() const { return m_cmds; }

private:
    std::vector<RDB_CMD_TEMPLATE> m_cmds;
};
