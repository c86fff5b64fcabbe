#include "platform/reports/rdb_folder.h"

#include <algorithm>

RDB_OBJECT* RDB_FOLDER_OBJECT::find_object(std::string_view name) const
{
    const auto found = std::ranges::find(m_objects, name, &RDB_OBJECT::get_name);
    return found == m_objects.end() ? nullptr : found->get();
}

RDB_OBJECT* RDB_FOLDER_OBJECT::find_object_recursively(std::string_view name) const
{
    if (RDB_OBJECT* own = find_object(name))
        return own;
    for (const auto& object : m_objects) {
        const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(object.get());
        if (RDB_OBJECT* below = folder ? folder->find_object_recursively(name) : nullptr)
            return below;
    }
    return nullptr;
}

RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::find_table(std::string_view name) const
{
    return dynamic_cast<RDB_TABLE_OBJECT*>(find_object(name));
}

RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::find_folder(std::string_view name) const
{
    return dynamic_cast<RDB_FOLDER_OBJECT*>(find_object(name));
}

RDB_FOLDER_OBJECT& RDB_FOLDER_OBJECT::get_or_create_folder(std::string_view name)
{
    if (RDB_FOLDER_OBJECT* folder = find_folder(name))
        return *folder;
    return static_cast<RDB_FOLDER_OBJECT&>(replace(std::make_unique<RDB_FOLDER_OBJECT>(std::string(name))));
}

RDB_OBJECT& RDB_FOLDER_OBJECT::replace(std::unique_ptr<RDB_OBJECT> object)
{
    remove(object->get_name());
    object->m_parent = this;
    return *m_objects.emplace_back(std::move(object));
}

void RDB_FOLDER_OBJECT::merge(std::unique_ptr<RDB_TABLE_OBJECT> table)
{
    RDB_TABLE_OBJECT* older = find_table(table->get_name());
    const std::vector<RDB_ROW>& rows = table->get_rows();
    if (!older || older->get_rows().empty() || rows.empty() || older->get_rows().front() != rows.front()) {
        replace(std::move(table));
        return;
    }
    for (size_t row = 1; row < rows.size(); ++row)
        older->add_row(rows[row]);
}

std::unique_ptr<RDB_OBJECT> RDB_FOLDER_OBJECT::remove(std::string_view name)
{
    const auto found = std::ranges::find(m_objects, name, &RDB_OBJECT::get_name);
    if (found == m_objects.end())
        return nullptr;
    std::unique_ptr<RDB_OBJECT> object = std::move(*found);
    m_objects.erase(found);
    object->m_parent = nullptr;
    return object;
}
