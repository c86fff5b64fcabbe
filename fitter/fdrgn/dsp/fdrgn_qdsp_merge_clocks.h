#pragma once

#include "platform/netlist/cut_mac_unified_util.h"

#include <array>

class AMM_ATOM_MOD_UTILITY;

/// What tells the registers of one DSP block apart.
enum class FDRGN_QDSP_CLOCKING {
    CLOCKS,  ///< Each picks one of four clocks, with its enable.
    ENABLES, ///< They share the clock, and each picks one of three enables.
};

/// Finds, for each operand register of an absorbed MAC, a clock number of the kept MAC that has its signals or is free
/// to take them. Swapping the two can change the answer, since only the kept one needs room.
class FDRGN_QDSP_CLOCK_MAP {
public:
    FDRGN_QDSP_CLOCK_MAP(const CDB_ATOM_NODE* kept, const CDB_ATOM_NODE* absorbed, FDRGN_QDSP_CLOCKING clocking);

    /// Whether every register has a number, and those that the multipliers share agree.
    bool is_complete() const { return m_is_complete; }
    /// Clocks the second multiplier of the kept MAC as the first of the absorbed one is clocked.
    void apply(CDB_ATOM_NODE* kept, AMM_ATOM_MOD_UTILITY& modifier) const;

private:
    using MAC = CUT_MAC_UNIFIED_UTIL;

    struct TARGET {
        int clock = 0;
        bool was_free = false;
    };

    int clock_count() const { return m_clocking == FDRGN_QDSP_CLOCKING::CLOCKS ? MAC::CLOCKS : MAC::ENABLES; }
    bool are_clocks_identical(int kept_clock, int absorbed_clock) const;
    bool are_shared_clocks_identical() const;
    bool map_clock(int absorbed_clock);
    std::optional<int> find_matching_clock(int absorbed_clock) const;
    std::optional<int> find_free_clock(int absorbed_clock) const;

    const CDB_ATOM_NODE* m_kept;
    const CDB_ATOM_NODE* m_absorbed;
    FDRGN_QDSP_CLOCKING m_clocking;
    std::array<TARGET, MAC::CLOCKS + 1> m_targets{}; ///< By the clock number of the absorbed MAC.
    bool m_is_complete = false;
};

/// Each input of the first multiplier, with its counterpart in the second.
inline constexpr std::pair<INPUT_PORT, INPUT_PORT> FDRGN_QDSP_MOVED_INPUTS[] = {
    {CUT_MULTIPLIERS[0].x, CUT_MULTIPLIERS[1].x},
    {CUT_MULTIPLIERS[0].y, CUT_MULTIPLIERS[1].y},
    {CUT_MULTIPLIERS[0].z, CUT_MULTIPLIERS[1].z},
    {CUT_MULTIPLIERS[0].select, CUT_MULTIPLIERS[1].select},
};
