#pragma once

struct SPAR_STATE;

// Two ways to add delay in the netlist before any rerouting. What they keep lies behind the editor's checkpoint.

/// Turns up the delay chain of the fabric registers in front of DSP and RAM inputs that fail hold.
void apply_delay_chains_for_hold(SPAR_STATE& spar);

/// Puts a LUT that passes its input on in front of each sink that fails hold by much and has the setup slack for it.
void add_wireluts_for_hold(SPAR_STATE& spar);
