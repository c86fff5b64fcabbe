#pragma once

#include "platform/timing/pti_local_routing_annotator.h"

class TDB_EDGE;

constexpr float PARASITICS_NO_SLACK = -3.0e38F;

/// The unit of the debug lines and of the preserved router slacks.
constexpr float to_seconds(PICOSECONDS slack)
{
    return slack == TIME_NO_REQUIREMENT ? PARASITICS_NO_SLACK : static_cast<float>(slack) * 1e-12F;
}

/// A connection with its hold slack at one corner, as it was before any wire was added for that corner.
struct HOLD_EDGE {
    int edge_id;
    const CDB_ATOM_ITERM* iterm;
    PICOSECONDS slack; ///< TIME_NO_REQUIREMENT when it has none.
};

struct PARASITIC_FAILURE {
    HOLD_EDGE edge;
    std::vector<PTI_DANGLING_RE_DELAY> candidates; ///< Never empty.
};

struct PARASITICS_SEARCH_RESULT {
    /// In order of edge id, however the work was divided. Empty after too many.
    std::vector<PARASITIC_FAILURE> failures;
    bool has_abandoned_any = false;
    bool has_too_many = false;
};

/// The connections of all data paths.
std::vector<HOLD_EDGE> measure_hold_edges(TDB_CORNER corner);

/// Looks, in parallel, for wires that could slow each edge that fails. Changes nothing.
PARASITICS_SEARCH_RESULT find_parasitic_wires(const CDB_CHIP_DB_ENTRY& chip, TDB_CORNER corner,
                                              const std::vector<HOLD_EDGE>& edges, bool serializes_corners);
