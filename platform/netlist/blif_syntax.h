#pragma once

#include "platform/netlist/cdb_atom_definition.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A BLIF file between its text and its netlists. Only the reader uses these. Views point into the text.

/// A net of one model, by its position in `BLIF_MODEL::nets`.
using BLIF_NET_ID = int;

struct BLIF_NET {
    std::string_view name;
    int first_line = 0;
    int driver_line = 0; ///< 0 while nothing drives it.
    bool is_input = false;
    bool is_output = false;
    std::optional<bool> constant;
    std::string_view clock_mark; ///< See BLIF_CLOCK_KEY.
};

/// `formal=net` on a cell.
struct BLIF_PIN {
    std::string_view formal;
    BLIF_NET_ID net = 0;

    // Known once the file is linked.
    bool is_output = false;
    bool is_inverted = false;
    int port = 0; ///< On an atom, its INPUT_PORT or OUTPUT_PORT; on an instance, the net inside the model.
    int index = 0;
};

/// A `.param` or `.attr`.
struct BLIF_PROPERTY {
    int line = 0;
    std::string_view name;
    std::string_view value;
};

struct BLIF_MODEL;

/// A `.names`, `.latch` or `.subckt`. The first two are read as the reserved models that they are short for.
struct BLIF_CELL {
    int line = 0;
    bool is_subckt = false;
    std::string_view model_name;
    std::string_view name;
    std::vector<BLIF_PIN> pins;
    std::vector<BLIF_PROPERTY> parameter_texts;
    std::vector<BLIF_PROPERTY> attributes;
    std::vector<std::pair<ATOM_PARAMETER, int64_t>> parameters;
    bool needs_implicit_clock = false;

    // One of them, once the file is linked.
    const CDB_ATOM_DEFINITION* kind = nullptr;
    const BLIF_MODEL* model = nullptr;
};

struct BLIF_MODEL {
    int line = 0;
    std::string_view name;
    bool is_blackbox = false;
    std::vector<BLIF_NET> nets;
    std::unordered_map<std::string_view, BLIF_NET_ID> net_by_name;
    std::vector<BLIF_NET_ID> inputs;
    std::vector<BLIF_NET_ID> outputs;
    std::vector<BLIF_NET_ID> declared_clocks;
    std::optional<BLIF_NET_ID> implicit_clock; ///< An input, added if a register here or below names no clock.
    std::vector<BLIF_CELL> cells;

    /// Finds the net or adds it.
    BLIF_NET_ID use_net(std::string_view net_name, int at_line);
};

struct BLIF_FILE {
    std::string_view file_name;
    std::deque<BLIF_MODEL> models;      ///< The first is the top.
    std::deque<std::string> made_names; ///< What the views point to that the text does not hold.

    [[noreturn]] void fail(int line, std::string_view fault) const;
};

/// The longest name, with the instances above it, that a file may give.
constexpr size_t BLIF_MAX_NAME_LENGTH = 4096;

/// Reads the statements. Nets are not checked yet.
BLIF_FILE blif_parse(std::string_view text, std::string_view file_name);
/// Resolves the models, ports and parameters that the top model uses, and checks that each net has one driver.
void blif_link(BLIF_FILE& file);
