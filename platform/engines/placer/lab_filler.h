#pragma once

#include "platform/placement/block_legality.h"
#include "platform/placement/logic_element.h"

/// Cells that go into one half together: a LUT with the registers that it feeds, or a lone register.
struct LAB_BUNDLE {
    CDB_ATOM_NODE* lut = nullptr;
    LUT_SIGNALS signals;
    std::array<CDB_ATOM_NODE*, HALF_PLACES - 1> registers{};
    int register_count = 0;
    REGISTER_CONTROLS controls;
};

/// How much of a LAB the packer may use.
struct LAB_LIMITS {
    int elements = LAB_ALES;
    int input_signals = LAB_MAX_INPUT_SIGNALS;
};

/// One LAB while it is being filled. It chooses the places; `place_check_lab` has the last word.
class LAB_FILLER {
public:
    enum class OUTCOME { ADDED, NO_PLACE, TOO_MANY_CONTROLS, REFUSED };

    explicit LAB_FILLER(LAB_LIMITS limits) : m_limits(limits) {}

    /// The bundles must outlive the filler.
    OUTCOME add(const LAB_BUNDLE& bundle);
    /// Puts the next cell of a chain right behind the one before; chains come first.
    bool add_to_chain(const LAB_BUNDLE& bundle);

    const std::vector<PLACED_ATOM>& atoms() const { return m_atoms; }
    int count_used_halves() const;

private:
    struct HALF {
        const LAB_BUNDLE* lut = nullptr;
        const REGISTER_CONTROLS* controls = nullptr;
        int register_count = 0;
    };

    bool takes_registers(int half, const LAB_BUNDLE& bundle) const;
    bool takes_lut(int half, const LAB_BUNDLE& bundle) const;
    int merit_of(int half, const LAB_BUNDLE& bundle) const;
    BLOCK_FAULT add_at(int half, const LAB_BUNDLE& bundle, int input_signals);

    LAB_LIMITS m_limits;
    std::array<HALF, LAB_HALVES> m_halves{};
    std::vector<PLACED_ATOM> m_atoms;
    int m_chain_end = 0;
};
