#pragma once

#include "platform/engines/placer/place_group.h"

// The groups of everything that stands outside LABs.

/// One for each pad, with its buffer and with the registers that now stand in its I/O cell; and one for each PLL, clock
/// buffer, clock gate, pulse generator and periphery block.
std::vector<PLACE_GROUP> place_group_periphery(std::span<CDB_ATOM_NODE* const> atoms);

/// The RAM slices and DSP blocks among `atoms` that are unplaced. A chain that is placed in part binds the rest to the
/// tiles above and below.
std::vector<PLACE_GROUP> place_group_hard_blocks(std::span<CDB_ATOM_NODE* const> atoms);
