#include "platform/reports/rdb_json.h"

#include "platform/core/user_error.h"

#include <nlohmann/json.hpp>

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RDB_CMD_TEMPLATE, name, label, description, command)

namespace {

using nlohmann::json;

constexpr int FORMAT_VERSION = 1;
constexpr int DEEPEST_NESTING = 64;

json save(const RDB_OBJECT& object)
{
    json saved{{"name", object.get_name()}, {"creator", object.get_creator_module()}};
    if (const auto* folder = dynamic_cast<const RDB_FOLDER_OBJECT*>(&object)) {
        saved["objects"] = json::array();
        for (const auto& child : folder->get_objects())
            saved["objects"].push_back(save(*child));
    }
    if (const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(&object)) {
        saved["rows"] = table->get_rows();
        saved["hidden"] = table->get_hidden_columns();
    }
    if (const auto* table = dynamic_cast<const RDB_TCL_TABLE_OBJECT*>(&object))
        saved["commands"] = table->get_cmds();
    if (const auto* link = dynamic_cast<const RDB_LINK_OBJECT*>(&object))
        saved["link"] = enum_name(link->get_target());
    return saved;
}

std::unique_ptr<RDB_TABLE_OBJECT> create_table(const json& saved)
{
    if (!saved.contains("commands"))
        return std::make_unique<RDB_TABLE_OBJECT>(saved.at("name"));
    auto table = std::make_unique<RDB_TCL_TABLE_OBJECT>(saved.at("name"));
    for (const json& command : saved.at("commands"))
        table->add_cmd_template(command);
    return table;
}

std::unique_ptr<RDB_OBJECT> load_table(const json& saved)
{
    std::unique_ptr<RDB_TABLE_OBJECT> table = create_table(saved);
    for (const json& row : saved.at("rows")) {
        if (row.size() != saved.at("rows").front().size())
            throw USER_ERROR("a row of table {} does not match its header", table->get_name());
        table->add_row(row);
    }
    table->hide_columns(saved.at("hidden"));
    return table;
}

std::unique_ptr<RDB_OBJECT> load_link(const json& saved)
{
    const auto target = enum_from_name<REPORT_LABEL>(saved.at("link").get<std::string>());
    if (!target)
        throw USER_ERROR("a link names an unknown report");
    return std::make_unique<RDB_LINK_OBJECT>(saved.at("name"), *target);
}

std::unique_ptr<RDB_FOLDER_OBJECT> load_folder(const json& saved, int depth)
{
    if (depth > DEEPEST_NESTING)
        throw USER_ERROR("its folders are nested too deeply");
    auto folder = std::make_unique<RDB_FOLDER_OBJECT>(saved.at("name"));
    for (const json& child : saved.at("objects")) {
        RDB_OBJECT& object = folder->replace(child.contains("objects") ? load_folder(child, depth + 1)
                                             : child.contains("link")  ? load_link(child)
                                                                       : load_table(child));
        object.set_creator_module(child.at("creator"));
    }
    return folder;
}

} // namespace

std::string rdb_to_json(const RDB_FOLDER_OBJECT& folder)
{
    const json saved{{"version", FORMAT_VERSION}, {"report", save(folder)}};
    return saved.dump(-1, ' ', false, json::error_handler_t::replace); // names need not be UTF-8
}

std::unique_ptr<RDB_FOLDER_OBJECT> rdb_from_json(std::string_view text)
{
    try {
        const json saved = json::parse(text);
        if (saved.at("version") != FORMAT_VERSION)
            throw USER_ERROR("another version wrote it");
        return load_folder(saved.at("report"), 0);
    } catch (const json::exception&) {
        throw USER_ERROR("it is damaged");
    }
}
