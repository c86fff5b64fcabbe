#pragma once

#include "platform/core/ids.h"

class CDB_ATOM_NODE;

// A register that serves a LUTRAM or a periphery block belongs on the fabric site nearest to the block's pin, counted
// in hops of the routing graph. These place it there and route nothing. They answer false when the site is not free.

bool rtm_place_before_pin(CDB_ATOM_NODE* reg, GID input_pin);
/// All the sites that are fed like the nearest one are as near.
bool rtm_place_behind_pin(CDB_ATOM_NODE* reg, GID output_pin);
