#pragma once

#include "platform/engines/placer/place_group.h"

class PLACE_CONNECTIONS;

enum class PACKING_DENSITY {
    ROOMY, ///< Each LAB keeps an element and some lines free for later edits.
    FULL,
    TIGHT, ///< Cells that have nothing to do with each other fill the gaps.
};

struct PACKING_REQUEST {
    /// Unplaced LUTs, LUTRAMs and registers that may share a LAB: of one partition, and bound to one area.
    std::vector<CDB_ATOM_NODE*> cells;
    PLACE_AREA area;
};

/// Packs cells into legal LABs, one LAB at a time, drawing in the cells that are most tightly and most critically wired
/// to those already there. The LABs of chains come first, then those with LUTRAM.
std::vector<PLACE_GROUP> place_pack_labs(const PLACE_CONNECTIONS& connections, const PACKING_REQUEST& request,
                                         PACKING_DENSITY density);
