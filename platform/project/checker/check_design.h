#pragma once

#include "platform/core/enums/snapshot.h"

#include <string>
#include <vector>

class CDB_CHIP_DB_ENTRY;

/// One line for each fault of netlist, placement and routing; empty when the design is legal for its stage. Atoms may
/// be unplaced before PLACED, and those of the periphery before PLANNED; routes may be missing, and fabric registers
/// unplaced, before ROUTED.
///
/// It judges the engines, so it shares no logic with them, nor with the legality rules and port maps that they use.
std::vector<std::string> check_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT stage);

/// The furthest stage whose work the design holds, read from the design alone: SYNTHESIZED while nothing of it is
/// placed, PLANNED once its periphery is, PLACED once a cell of the core is, ROUTED once a connection is routed.
/// RETIMED and FINAL hold the work of ROUTED. Virtual I/Os are cells of the core. Partitions that are read-only, as
/// those that a fit takes whole from an earlier one, do not count.
SNAPSHOT checker_stage_held(const CDB_CHIP_DB_ENTRY& chip);

/// What a store asks before it writes the design as that snapshot: that it holds the work of that stage, no more and
/// no less, and that check_design finds it legal for it. Else it throws a USER_ERROR that names the snapshot and the
/// snapshot that the design can be stored as.
void require_legal_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT snapshot);
