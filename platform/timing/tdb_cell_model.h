#pragma once

#include "platform/core/enums/atom_parameter.h"
#include "platform/core/enums/input_port.h"
#include "platform/timing/tdb_node.h"

#include <vector>

/// An edge inside an atom. Its kind says whether `from` and `to` count inputs, outputs or keepers.
struct TDB_ARC {
    TDB_EDGE::KIND kind;
    int from;
    int to;
    PICOSECONDS delay; ///< At the slow hot corner.
    bool is_inverting = false;
};

/// How an atom is timed as it is now connected and configured. Inputs that nothing drives have no arcs.
struct TDB_CELL {
    int keepers = 0;
    std::vector<TDB_ARC> arcs;
};

/// Reuses the storage of `cell`.
void tdb_describe_cell(const CDB_ATOM_NODE& atom, TDB_CELL& cell);

/// From an input of a LUT to its plain output, at the slow hot corner.
PICOSECONDS tdb_lut_input_delay(INPUT_PORT input);

/// How long after the clock edge the inputs of the atom's keepers must stay. A wide pulse adds to it.
TDB_DELAYS tdb_hold_time(const CDB_ATOM_NODE& atom);
TDB_DELAYS tdb_max_borrow(const CDB_ATOM_NODE& atom);

/// The parameter of a PLL that holds what its delay chains add at a corner.
ATOM_PARAMETER tdb_pll_chain_delay_parameter(TDB_CORNER corner);
TDB_DELAYS tdb_arc_delays(const CDB_ATOM_NODE& atom, const TDB_ARC& arc);

TDB_DELAYS tdb_scale_cell_delay(PICOSECONDS slow_hot);
TDB_DELAYS tdb_scale_wire_delay(PICOSECONDS slow_hot);
