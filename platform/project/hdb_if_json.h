#pragma once

#include <array>
#include <string>
#include <string_view>

class HDB_INSTANCE_NAME;

/// The interfaces that an instance offers to other tools: a JSON array that is stored with the loaded design.
class HDB_IF_JSON {
public:
    /// Its name, its role, and the port that carries it.
    using PORT = std::array<std::string, 3>;

    explicit HDB_IF_JSON(const HDB_INSTANCE_NAME* instance);

    std::string get_text() const;
    /// Lists an interface with one port, unless it is listed already. Journaled.
    void add_type(std::string_view type, const PORT& port) const;

private:
    std::string m_model;
};
