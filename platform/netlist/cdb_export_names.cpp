#include "platform/netlist/cdb_export_names.h"

#include <fmt/format.h>

std::string CDB_EXPORT_NAMES::claim(std::string_view wanted)
{
    std::string base(wanted.empty() ? "_" : wanted);
    for (char& letter : base)
        if (static_cast<unsigned char>(letter) <= ' ' || m_forbidden.find(letter) != std::string_view::npos)
            letter = '_';
    // A closing backslash would continue the line.
    if (base.back() == '\\')
        base.back() = '_';

    std::string name = base;
    while (!m_repeats.try_emplace(name, 0).second)
        name = fmt::format("{}~{}", base, ++m_repeats[base]);
    return name;
}
