#pragma once

#include "platform/core/enums/input_port.h"
#include "platform/core/enums/output_port.h"
#include "platform/core/ids.h"

#include <compare>
#include <functional>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

/// Names a terminal by value. Unlike a pointer it holds across copies of a netlist and across snapshots, and it may
/// name a terminal that does not exist yet.
struct CDB_ATOM_LOGICAL_PORT {
    ATOM_ID atom = ATOM_ID::NONE;
    bool is_output = false;
    int16_t port = 0;
    uint16_t index = 0;

    CDB_ATOM_LOGICAL_PORT() = default;
    CDB_ATOM_LOGICAL_PORT(ATOM_ID id, INPUT_PORT type, int bit = 0)
        : atom(id), port(static_cast<int16_t>(type)), index(static_cast<uint16_t>(bit))
    {
    }
    CDB_ATOM_LOGICAL_PORT(ATOM_ID id, OUTPUT_PORT type, int bit = 0)
        : atom(id), is_output(true), port(static_cast<int16_t>(type)), index(static_cast<uint16_t>(bit))
    {
    }
    // Implicit, so that a terminal can be passed wherever its logical port is asked for.
    CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_ITERM* iterm);
    CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_OTERM* oterm);

    bool is_valid() const { return atom != ATOM_ID::NONE; }
    INPUT_PORT get_input_port() const { return static_cast<INPUT_PORT>(port); }
    OUTPUT_PORT get_output_port() const { return static_cast<OUTPUT_PORT>(port); }

    auto operator<=>(const CDB_ATOM_LOGICAL_PORT&) const = default;
};

template <>
struct std::hash<CDB_ATOM_LOGICAL_PORT> {
    size_t operator()(const CDB_ATOM_LOGICAL_PORT& key) const noexcept
    {
        const uint64_t terminal = (uint64_t{key.index} << 16 | static_cast<uint16_t>(key.port)) << 1 | key.is_output;
        return (terminal << 31 ^ index_of(key.atom)) * 0x9E3779B97F4A7C15;
    }
};
