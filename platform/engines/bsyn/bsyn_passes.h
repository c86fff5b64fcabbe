#pragma once

#include "platform/engines/bsyn/bsyn_session.h"

// The passes of post-fit synthesis. Each keeps the function, leaves the design placed and routed, never makes the worst
// setup slack or a hold violation worse, and answers how many edits it kept.

/// A wire LUT goes only if its setup slack is below `setup`, and its sinks keep a hold slack of at least `hold`.
struct BSYN_WIRELUT_GUARDS {
    PICOSECONDS setup;
    PICOSECONDS hold;
};

/// The cells that the setup guard lets through. It asks for timing only if the design has a wire LUT.
std::vector<CDB_ATOM_NODE*> bsyn_find_critical_wireluts(PICOSECONDS setup_guard);
int bsyn_remove_wireluts(BSYN_SESSION& session, BSYN_WIRELUT_GUARDS guards);
/// The bypassed registers that are nothing but wires, and that hold does not need.
int bsyn_remove_bypassed_registers(BSYN_SESSION& session);

/// Merges the LUT that drives a critical LUT input into that LUT.
int bsyn_collapse_luts(BSYN_SESSION& session);
/// Gives a critical signal the fastest input that its LUT uses.
int bsyn_rotate_lut_inputs(BSYN_SESSION& session);

int bsyn_reroute(BSYN_SESSION& session);
/// Moves critical LUTs and registers towards their critical neighbours.
int bsyn_replace(BSYN_SESSION& session);
