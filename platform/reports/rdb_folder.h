#pragma once

#include "platform/reports/rdb_table.h"

#include <memory>

// Owns tables, links and further folders, in the order in which they were filed.
class RDB_FOLDER_OBJECT : public RDB_OBJECT {
public:
    using RDB_OBJECT::RDB_OBJECT;

    const std::vector<std::unique_ptr<RDB_OBJECT>>& get_objects() const { return m_objects; }
    bool empty() const { return m_objects.empty(); }
    void clear() { m_objects.clear(); }

    // These answer null when there is none. Only the recursive one looks into the folders below.
    RDB_OBJECT* find_object(std::string_view name) const;
    RDB_OBJECT* find_object_recursively(std::string_view name) const;
    RDB_TABLE_OBJECT* find_table(std::string_view name) const;
    RDB_FOLDER_OBJECT* find_folder(std::string_view name) const;

    RDB_FOLDER_OBJECT& get_or_create_folder(std::string_view name);

    // Files an object last, and removes an older one of its name.
    RDB_OBJECT& replace(std::unique_ptr<RDB_OBJECT> object);
    // The same for a new table with this header. TABLE may be RDB_TCL_TABLE_OBJECT.
    template <typename TABLE = RDB_TABLE_OBJECT>
    TABLE& create_table(std::string name, RDB_ROW header)
    {
        auto& table = static_cast<TABLE&>(replace(std::make_unique<TABLE>(std::move(name))));
        table.add_row(std::move(header));
        return table;
    }
    // Appends the data rows to the table of the same name and header, or else files the table as `replace` does.
    void merge(std::unique_ptr<RDB_TABLE_OBJECT> table);

    // Takes the object of that name out of the folder; null when there is none.
    std::unique_ptr<RDB_OBJECT> remove(std::string_view name);

private:
    std::vector<std::unique_ptr<RDB_OBJECT>> m_objects;
};
