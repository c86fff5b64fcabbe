#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

/// The one flat name space of an exported netlist.
class CDB_EXPORT_NAMES {
public:
    /// `forbidden` lists the characters, besides blanks, that the format cannot hold in a name.
    explicit CDB_EXPORT_NAMES(std::string_view forbidden) : m_forbidden(forbidden) {}

    /// A name that was not given before: `wanted` if the format allows it, or else one like it.
    std::string claim(std::string_view wanted);

private:
    std::string_view m_forbidden;
    std::unordered_map<std::string, int> m_repeats; ///< For each name given, how often it was asked for again.
};
