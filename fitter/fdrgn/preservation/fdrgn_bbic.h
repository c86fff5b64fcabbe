#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/core/enums/family.h"
#include "platform/core/enums/snapshot.h"

// Fast Preservation. While it is active, each preserved partition that asked for it is black-boxed: the fitter sees a
// reduced copy with only the logic around its boundary, and keeps off the sites and wires of the rest.

/// Decides whether Fast Preservation runs and, if so, black-boxes the partitions. False only after an error message;
/// a design that merely does not qualify leaves it inactive.
FDRGN_EXPORT bool fdrgn_bbic_initialize(SNAPSHOT snapshot, bool split_fit, bool fast_forward, FAMILY family);
FDRGN_EXPORT bool fdrgn_bbic_is_active();
/// Makes the full contents active. At the final snapshot this ends Fast Preservation.
FDRGN_EXPORT void fdrgn_bbic_restore_state();
/// Makes the reduced contents active again.
FDRGN_EXPORT void fdrgn_bbic_empty_state();
/// Ends Fast Preservation at any stage and drops the reduced copies.
FDRGN_EXPORT void fdrgn_bbic_shutdown();

/// Gives each recompiled partition its share of the chip routing, which stays as it is.
void bbic_push_routing_to_partitions();
/// For finalize: puts the full contents back and refreshes the fitter's view of the design.
void bbic_restore_partition_contents();
