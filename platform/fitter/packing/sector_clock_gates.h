#pragma once

#include "platform/core/ids.h"

#include <string_view>

class FITCC_ENV;

// A clock gate reaches its own sector without a global network. So a gated clock gets a gate in each sector, and the
// gates of one clock form a group.

/// Metadata: the number of the group.
constexpr std::string_view SECTOR_GATE_GROUP_KEY = "SECTOR_LEVEL_CLK_GATE_GROUP";
/// Metadata: SECTOR_GATE_ORIGINAL on the gate that the others were copied from.
constexpr std::string_view SECTOR_GATE_ROLE_KEY = "SECTOR_LEVEL_CLK_GATE";
constexpr std::string_view SECTOR_GATE_ORIGINAL = "ORIGINAL";

/// Hands each sink of a group's gates to the gate of its own sector.
class FMAIN_CLKGATE_FANOUT_REWIRER {
public:
    virtual ~FMAIN_CLKGATE_FANOUT_REWIRER() = default;

    /// Goes by the locations that were recorded. Tells whether a sink moved.
    virtual bool work() = 0;
    virtual void set_atom_location(ATOM_ID atom, int x, int y) = 0;
    virtual void free_all_atom_locations() = 0;
};

/// Gives each placed clock gate a placed copy in every other sector. A gate for which some sector has no site left is
/// in no group afterwards. Tells whether there is any group.
bool fmain_copy_clock_gates_into_sectors(FITCC_ENV* env);

/// Both steps, for a design that has just been placed. Does nothing when no rewirer is registered.
void fmain_split_gated_clocks(FITCC_ENV* env);
