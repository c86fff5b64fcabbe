#pragma once

#include "platform/device/lab_layout.h"

#include <array>
#include <compare>
#include <optional>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

// What the cells of a logic element ask of its pins. Legality, the port map and the packer all build on this. Two
// inputs carry the same signal when their flattened source is the same: inverting and tying are free at each terminal.

/// A logic cell, logic module or LUTRAM.
bool lab_stands_on_lut_place(const CDB_ATOM_NODE* atom);

/// Which input of its LUT a terminal is, DATAA being 0; none for chain inputs and for the write side of a LUTRAM.
std::optional<int> lut_input_position(const CDB_ATOM_ITERM* iterm);

/// The different signals at the LUT inputs of a cell, in the order of those inputs.
class LUT_SIGNALS {
public:
    /// An empty half.
    LUT_SIGNALS() = default;
    explicit LUT_SIGNALS(const CDB_ATOM_NODE* cell);

    int size() const { return m_size; }
    const CDB_ATOM_OTERM* operator[](int n) const { return m_signals[n]; }
    /// The first input that takes signal `n`.
    int get_position(int n) const { return m_positions[n]; }
    bool contains(const CDB_ATOM_OTERM* signal) const;
    bool takes_whole_element() const { return m_takes_whole_element; }

private:
    std::array<const CDB_ATOM_OTERM*, ALE_PINS> m_signals{};
    std::array<signed char, ALE_PINS> m_positions{};
    int m_size = 0;
    bool m_takes_whole_element = false;
};

/// Whether two cells can stand in the two halves of one element.
bool ale_luts_fit(const LUT_SIGNALS& first, const LUT_SIGNALS& second);

/// The pin of a driven LUT input whose cell stands in `side` (0 or 1) of an element, beside `neighbour` or null.
ALE_PIN ale_pin_of(const CDB_ATOM_ITERM* iterm, int side, const CDB_ATOM_NODE* neighbour);

/// The half by whose pin an output of the cell at `z` leaves.
int lab_output_half(const CDB_ATOM_OTERM* oterm, int z);

/// Which chain of the LAB a terminal belongs to: 0 for the carry, 1 for the share.
constexpr int LAB_CHAINS = 2;
std::optional<int> lab_chain_of(const CDB_ATOM_ITERM* iterm);
std::optional<int> lab_chain_of(const CDB_ATOM_OTERM* oterm);

/// Whether a LAB joins these two by itself when their atoms stand on these places of it.
bool lab_links_internally(const CDB_ATOM_OTERM* source, int source_z, const CDB_ATOM_ITERM* sink, int sink_z);

/// What the registers of one half have in common.
struct REGISTER_CONTROLS {
    const CDB_ATOM_OTERM* clock = nullptr;
    const CDB_ATOM_OTERM* enable = nullptr;
    const CDB_ATOM_OTERM* sync_clear = nullptr;
    const CDB_ATOM_OTERM* async_clear = nullptr;

    static REGISTER_CONTROLS of(const CDB_ATOM_NODE* reg);
    auto operator<=>(const REGISTER_CONTROLS&) const = default;
};
