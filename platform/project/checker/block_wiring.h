#pragma once

#include "platform/project/checker/checked_design.h"

// How the blocks are wired inside, stated anew for the checker. It does not ask which pin the port map chose for a
// terminal, only whether the silicon could make the connection that the routing claims.

/// A LUT that leaves no room for a second one in its logic element.
bool checker_fills_element(const CDB_ATOM_NODE* cell);
bool checker_is_lut_input(const CDB_ATOM_ITERM* iterm);

enum class CHECKED_CHAIN { NONE = -1, CARRY, SHARE };
CHECKED_CHAIN checker_chain_of(const CDB_ATOM_ITERM* iterm);
CHECKED_CHAIN checker_chain_of(const CDB_ATOM_OTERM* oterm);

/// Whether a link inside a block joins the input to its source, so that it takes no route.
bool checker_is_wired_inside(const CHECKED_DESIGN& design, const CDB_ATOM_ITERM* sink);

bool checker_pin_serves(const CHECKED_DESIGN& design, GID pin, const CDB_ATOM_ITERM* iterm);
bool checker_pin_serves(const CHECKED_DESIGN& design, GID pin, const CDB_ATOM_OTERM* oterm);
