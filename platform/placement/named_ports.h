#pragma once

#include "platform/core/ids.h"

#include <optional>
#include <string>
#include <string_view>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

/// A terminal of a periphery block may ask for a certain pin by its device name, with metadata such as
/// "PORT_NAME:D[0]" = "datain[7]". On the families that have such names it has no pin until the name is translated.
class PLACE_NAMED_PORT {
public:
    /// Metadata that marks an atom made for testing the device. Its terminals have their usual pins until translated.
    static constexpr std::string_view TEST_ATOM = "TE_TEST_ATOM";

    explicit PLACE_NAMED_PORT(const CDB_ATOM_ITERM* iterm);
    explicit PLACE_NAMED_PORT(const CDB_ATOM_OTERM* oterm);

    /// Empty for a terminal that asks for nothing.
    std::string_view get_device_port_name() const;
    /// The pin of that name on the atom's block; NONE when the atom is unplaced or its block has no such pin.
    GID look_up() const;
    void set_pin(GID pin) const;
    /// What the port map answers for the terminal; nothing when its name has no say.
    std::optional<GID> get_pin() const;

private:
    CDB_ATOM_NODE* m_atom;
    std::string m_terminal;
    bool m_is_output;
};
