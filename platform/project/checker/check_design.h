#pragma once

#include "platform/core/enums/snapshot.h"

#include <string>
#include <vector>

class CDB_CHIP_DB_ENTRY;

/// One line for each fault of netlist, placement and routing; empty when the design is legal for its stage. Atoms may
/// be unplaced before PLACED; routes may be missing, and fabric registers unplaced, before ROUTED.
///
/// It judges the engines, so it shares no logic with them, nor with the legality rules and port maps that they use.
std::vector<std::string> check_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT stage);

/// Throws a USER_ERROR that names the snapshot, the number of faults and the first one, unless check_design finds the
/// design legal for that snapshot.
void require_legal_design(const CDB_CHIP_DB_ENTRY& chip, SNAPSHOT snapshot);
