#pragma once

#include "platform/core/enums/atom_bit.h"
#include "platform/core/enums/atom_parameter.h"
#include "platform/core/enums/atom_type.h"
#include "platform/core/enums/input_port.h"
#include "platform/core/enums/output_port.h"

#include <span>
#include <string_view>

/// What an input does for its atom. Timing arcs, legality and pin assignment follow from it.
enum class CDB_PORT_ROLE {
    COMBINATIONAL, ///< Reaches the outputs without a clock.
    CAPTURED,      ///< Data taken at the clock edge.
    CONTROL,       ///< An enable or synchronous clear, taken at the clock edge.
    ASYNC_CLEAR,
    CLOCK,
};

struct CDB_INPUT_DEFINITION {
    INPUT_PORT port;
    std::string_view name;
    int width;
    CDB_PORT_ROLE role;
    bool floats_high;  ///< Its level while unconnected.
    bool is_dedicated; ///< Fed by a fixed link, never by general routing.
};

struct CDB_OUTPUT_DEFINITION {
    OUTPUT_PORT port;
    std::string_view name;
    int width;
    bool is_dedicated;
};

struct CDB_PARAMETER_DEFINITION {
    ATOM_PARAMETER parameter;
    int64_t default_value;
    int64_t min;
    int64_t max;
};

/// Metadata of a LUTRAM or RAM slice: its power-up contents as a hexadecimal number in which bit n is address n.
constexpr std::string_view CDB_CONTENTS_KEY = "CONTENTS";

/// The table of one kind of atom. What each kind computes is told beside its table, in cdb_atom_definition.cpp.
struct CDB_ATOM_DEFINITION {
    ATOM_TYPE type;
    std::string_view model_name; ///< Its reserved BLIF model.
    bool is_periphery;
    std::span<const CDB_INPUT_DEFINITION> inputs;
    std::span<const CDB_OUTPUT_DEFINITION> outputs;
    std::span<const CDB_PARAMETER_DEFINITION> parameters;
    /// The bits that it may carry beside those that every kind may.
    std::span<const ATOM_BIT> bits = {};
    /// It shapes a clock: its CLOCK inputs reach its output as a clock, and launch nothing.
    bool passes_clock = false;

    static const CDB_ATOM_DEFINITION& of(ATOM_TYPE type);
    static const CDB_ATOM_DEFINITION* find_by_model_name(std::string_view name);

    /// Null when the kind has no such port or parameter. Names match in either case.
    const CDB_INPUT_DEFINITION* find_input_port(INPUT_PORT port) const;
    const CDB_INPUT_DEFINITION* find_input_port(std::string_view name) const;
    const CDB_OUTPUT_DEFINITION* find_output_port(OUTPUT_PORT port) const;
    const CDB_OUTPUT_DEFINITION* find_output_port(std::string_view name) const;
    const CDB_PARAMETER_DEFINITION* find_parameter(ATOM_PARAMETER parameter) const;
    bool has_bit(ATOM_BIT bit) const;
};
