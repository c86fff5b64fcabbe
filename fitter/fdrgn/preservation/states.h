#pragma once

#include "fitter/fdrgn/preservation/keep_sets.h"
#include "platform/core/enums/partition_state.h"

#include <set>

// The views that hang on the partitions' active states: box links, port maps, the chip routing and the placement.

void bbic_set_active(bool is_active);

/// Notes the pins of the kept inputs in the full states, while the whole design is there to derive them from.
void bbic_record_port_maps(const BBIC_KEEP_RECORDS& records);

/// What a teardown did that the rebuild must undo.
enum class BBIC_TEARDOWN_MARKER {
    PLACE_DB_RESET = 0, ///< The placement database held the design, and was emptied.
};
using BBIC_TEARDOWN_RECORD = std::set<BBIC_TEARDOWN_MARKER>;

/// Drops all that points into the active netlists, and unlinks them.
BBIC_TEARDOWN_RECORD bbic_teardown_fitter_views();

/// Builds the views over the active netlists: the reduced ones when `initial`, and else the full ones. A placement
/// database that the teardown did not empty gets no new data.
void bbic_relink_and_push_new_data(const BBIC_TEARDOWN_RECORD& record, bool initial);

/// Switches every partition that has a reduced state. Only `finish` brings the views along, and it ends Fast
/// Preservation.
void set_active_state_for_all_bbic_partitions(PARTITION_STATE state, bool finish);
