#pragma once

#include "platform/core/enums/vcm_find_loc_status.h"
#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDB_ATOM_NODE;

// The placer works on the current design (`CDB_CHIP_DB_ENTRY::get`). It honours the chip's location constraints and
// reserved sites, never moves a read-only atom, and leaves route registers unplaced, but for those of periphery
// transfers.

struct PLACE_RESULT {
    std::string failure; ///< One line for the user; empty on success.

    bool ok() const { return failure.empty(); }
};

/// Places the pads with their buffers and I/O registers, and the PLLs, clock buffers and periphery blocks. Those that
/// already stand where their constraints allow stay there. A failure moves nothing.
PLACE_RESULT place_periphery();

/// Marks the clock inputs of the largest clocks global, as far as the device has networks for them. Clocks that already
/// have global sinks keep their network, and NEVER_GLOBAL is respected. Returns the number of global clocks.
int place_mark_global_clocks();

struct PLACE_OPTIONS {
    uint64_t seed = 1;
    bool timing_driven = true;
    /// Whether atoms that have a site stay on it even if they are modifiable.
    bool keep_placed_atoms = false;
    /// Hears, after each step of the search for better places, how much of it is done.
    std::function<void(int percent)> on_progress;
};

/// Packs and places the whole design; pins without a constraint may move. Sets the early location of each atom too. One
/// seed gives one result, and a failure moves nothing. The routing is the caller's to remove.
PLACE_RESULT place_design(const PLACE_OPTIONS& options = {});

// Incremental placement, at a cost that does not grow with the design.

struct PLACE_SITE_SEARCH {
    VCM_FIND_LOC_STATUS status;
    GID site = GID::NONE; ///< Set on SUCCESS.
};

/// A free site of that tile on which `atom` would be legal, or why there is none. The tile may be off the grid. The
/// atom's own site counts as free. Prefers the half of the LUT that feeds a register. Moves nothing.
PLACE_SITE_SEARCH place_find_site(CDB_ATOM_NODE* atom, XY tile);

/// The same for the nearest tile that has one; NONE when the device has none.
GID place_find_nearest_site(CDB_ATOM_NODE* atom, XY tile);

/// Gives each unplaced atom the nearest legal site to `tile`, or else to its placed neighbours. Skips ports and route
/// registers. Returns the atoms for which there was no site.
std::vector<CDB_ATOM_NODE*> place_near(std::span<CDB_ATOM_NODE* const> atoms, std::optional<XY> tile = {});
