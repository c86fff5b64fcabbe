#pragma once

#include "platform/core/ids.h"
#include "platform/netlist/fitter_marks.h"

#include <string_view>

class CDB_ATOM_NODE;
class FITCC_ENV;

// A clock gate reaches its own sector without a global network. So a gated clock gets a gate in each sector, and the
// gates of one clock form a group.

/// Hands each sink of a group's gates to the gate of its own sector.
class FMAIN_CLKGATE_FANOUT_REWIRER {
public:
    virtual ~FMAIN_CLKGATE_FANOUT_REWIRER() = default;

    /// Goes by the locations that were recorded. Tells whether a sink moved.
    virtual bool work() = 0;
    virtual void set_atom_location(ATOM_ID atom, int x, int y) = 0;
    virtual void free_all_atom_locations() = 0;
};

/// Whether two gates gate the same clock by the same enable, as all gates of a group must: a group hands the sinks of
/// each to another.
bool fmain_gate_alike(const CDB_ATOM_NODE* gate, const CDB_ATOM_NODE* other);

/// Gives each placed clock gate a placed copy in every other sector. A gate for which some sector has no site left is
/// in no group afterwards. Tells whether there is any group.
bool fmain_copy_clock_gates_into_sectors(FITCC_ENV* env);

/// Both steps, for a design that has just been placed. Does nothing when no rewirer is registered.
void fmain_split_gated_clocks(FITCC_ENV* env);
