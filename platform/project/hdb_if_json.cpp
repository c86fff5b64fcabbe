#include "platform/project/hdb_if_json.h"

#include "platform/netlist/hdb_instance_name.h"
#include "platform/project/qhd_design.h"

#include <nlohmann/json.hpp>

HDB_IF_JSON::HDB_IF_JSON(const HDB_INSTANCE_NAME* instance) : m_model("interfaces:" + instance->get_short_hpath()) {}

std::string HDB_IF_JSON::get_text() const
{
    const std::string* text = QHD_DESIGN::current().find_model(m_model);
    return text ? *text : "[]";
}

void HDB_IF_JSON::add_type(std::string_view type, const PORT& port) const
{
    using nlohmann::json;
    const json entry{{"type", type}, {"ports", json::array({json(port)})}, {"parameters", json::array()}};
    const std::string before = get_text();
    json entries = json::parse(before);
    if (std::find(entries.begin(), entries.end(), entry) != entries.end())
        return;
    entries.push_back(entry);
    QHD_DESIGN::current().edit_model(m_model, entries.dump());
}
