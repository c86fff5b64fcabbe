#pragma once

#include "platform/core/ids.h"

#include <vector>

class CDB_CHIP_DB_ENTRY;

/// The router's own hold repair, one pass of it: reroutes the last connection of each failing path that has setup slack
/// to spare, with a minimum delay. Answers the atoms whose inputs were rerouted; none when it could do nothing.
std::vector<ATOM_ID> fmain_repair_hold_once(CDB_CHIP_DB_ENTRY& chip);

bool fmain_hold_is_met();
