#pragma once

#include "fitter/fdrgn/preservation/keep_sets.h"
#include "platform/core/enums/partition_state.h"

// The views that hang on the partitions' active states: box links, port maps, the chip routing and the placement.

void bbic_set_active(bool is_active);

/// Notes the pins of the kept inputs in the full states, while the whole design is there to derive them from.
void bbic_record_port_maps(const BBIC_KEEP_RECORDS& records);

/// Drops all that points into the active netlists, and unlinks them.
void bbic_teardown_fitter_views();

/// Builds the views over the active netlists: the reduced ones when `initial`, and else the full ones.
void bbic_relink_and_push_new_data(bool initial);

/// Switches every partition that has a reduced state. Only `finish` brings the views along, and it ends Fast
/// Preservation.
void set_active_state_for_all_bbic_partitions(PARTITION_STATE state, bool finish);
