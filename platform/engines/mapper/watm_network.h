#pragma once

#include "platform/core/geometry.h"
#include "platform/core/picoseconds.h"

#include <optional>
#include <vector>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

/// What the mapper reckons for a LUT, whichever input a signal takes.
constexpr PICOSECONDS WATM_LUT_DELAY = 150;

/// A function of up to six earlier nodes, or a signal from outside.
struct WATM_NODE {
    /// Set for a signal from outside, which has nothing else but its arrival, wire and location.
    CDB_ATOM_OTERM* source = nullptr;
    std::vector<int> fanins;
    uint64_t mask = 0;

    /// The cell that the node was made from, and whether the node computes that cell's output or only a part of it.
    CDB_ATOM_NODE* origin = nullptr;
    bool is_cell_output = false;

    PICOSECONDS arrival = 0;
    /// From its output to a LUT that reads it.
    PICOSECONDS wire = 0;
    std::optional<XY> location;
    /// Set when something outside the network reads it.
    std::optional<PICOSECONDS> required;

    bool is_leaf() const { return source != nullptr; }
};

/// The logic that the mapper may change, with each node after its fanins.
using WATM_NETWORK = std::vector<WATM_NODE>;

/// From the output of one node to that of a LUT at `to` which reads it.
PICOSECONDS watm_stage_delay(const WATM_NODE& from, const WATM_NODE& to);

enum class WATM_SPLITTING {
    GATES_ONLY,
    EVERY_FUNCTION, ///< What is no gate is first written as a choice by its latest input.
};

/// The same logic with its AND, OR and XOR trees taken apart and built anew from two-input nodes, so that late signals
/// enter last.
WATM_NETWORK watm_balance(const WATM_NETWORK& network, WATM_SPLITTING splitting);
