#include "platform/core/named_enum.h"

#include <algorithm>
#include <cctype>
#include <string>

ENUM_TABLE::ENUM_TABLE(std::string_view declaration)
{
    long long value = 0;
    for (size_t start = declaration.find_first_not_of(", "); start != std::string_view::npos;) {
        const size_t end = declaration.find(',', start);
        const std::string_view item = declaration.substr(start, end - start);
        if (const size_t equals = item.find('='); equals != std::string_view::npos)
            value = std::stoll(std::string(item.substr(equals + 1)), nullptr, 0);
        m_entries.push_back({item.substr(0, item.find_first_of(" =")), value++});
        start = declaration.find_first_not_of(", ", end);
    }
}

std::string_view ENUM_TABLE::name_of(long long value) const
{
    const auto found = std::ranges::find(m_entries, value, &ENTRY::value);
    return found == m_entries.end() ? std::string_view("") : found->name;
}

const ENUM_TABLE::ENTRY* ENUM_TABLE::find(std::string_view name) const
{
    const auto same_letter = [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); };
    for (const ENTRY& entry : m_entries) {
        if (std::ranges::equal(entry.name, name, same_letter))
            return &entry;
    }
    return nullptr;
}
