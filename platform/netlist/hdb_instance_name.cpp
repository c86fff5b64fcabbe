#include "platform/netlist/hdb_instance_name.h"

#include <fmt/format.h>

HDB_INSTANCE_NAME::HDB_INSTANCE_NAME() = default;
HDB_INSTANCE_NAME::~HDB_INSTANCE_NAME() = default;

std::string HDB_INSTANCE_NAME::get_short_hpath() const
{
    if (!m_parent || !m_parent->m_parent)
        return m_unit_name;
    return m_parent->get_short_hpath() + SEPARATOR + m_unit_name;
}

bool HDB_INSTANCE_NAME::is_at_or_below(const HDB_INSTANCE_NAME* ancestor) const
{
    const HDB_INSTANCE_NAME* name = this;
    while (name && name != ancestor)
        name = name->m_parent;
    return name != nullptr;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_children(std::string_view unit_name) const
{
    if (!m_child_by_name)
        return nullptr;
    const auto found = m_child_by_name->find(unit_name);
    return found == m_child_by_name->end() ? nullptr : found->second;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_descendants(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const HDB_INSTANCE_NAME* level = this;
    for (size_t end = 0; level && (end = path.find(SEPARATOR)) != std::string_view::npos; path.remove_prefix(end + 1))
        level = level->find_in_children(path.substr(0, end));
    return level ? level->find_in_children(path) : nullptr;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::intern(std::string_view path)
{
    if (path.empty())
        return this;
    HDB_INSTANCE_NAME* level = this;
    for (size_t end = 0; (end = path.find(SEPARATOR)) != std::string_view::npos; path.remove_prefix(end + 1))
        level = level->intern_child(path.substr(0, end));
    return level->intern_child(path);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::intern_child(std::string_view unit_name)
{
    if (HDB_INSTANCE_NAME* existing = find_in_children(unit_name))
        return existing;
    HDB_INSTANCE_NAME* child = m_children.emplace_back(std::make_unique<HDB_INSTANCE_NAME>()).get();
    child->m_parent = this;
    child->m_unit_name = unit_name;
    if (!m_child_by_name)
        m_child_by_name = std::make_unique<std::unordered_map<std::string_view, HDB_INSTANCE_NAME*>>();
    m_child_by_name->emplace(child->m_unit_name, child);
    return child;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(std::string_view base)
{
    if (base.empty())
        base = "node";
    HDB_INSTANCE_NAME* taken = find_in_descendants(base);
    if (!taken)
        return intern(base);

    // No name is ever taken away, so the search goes on from where the last one for this base ended.
    std::string numbered;
    do
        numbered = fmt::format("{}_{}", base, ++taken->m_next_suffix);
    while (find_in_descendants(numbered));
    return intern(numbered);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_sibling_name(std::string_view suffix) const
{
    return m_parent->create_synthesized_name(m_unit_name + std::string(suffix));
}
