#pragma once

#include "platform/timing/tdb_corner_manager.h"

/// Puts the delays of corners on the shared timing netlist.
class PTI_DELAY_ANNOTATOR {
public:
    /// Loads the corners that are missing, and the delays of every corner named.
    void build_multicorner(const TDB_TIMING_MODELS& models) const;
};
