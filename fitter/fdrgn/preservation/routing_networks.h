#pragma once

#include "platform/core/enums/routing_network.h"
#include "platform/core/ids.h"

#include <unordered_set>
#include <vector>

class CDB_RE_ROUTING;

/// The part of a routing that lies in one class of elements: BLC inside blocks, CRF on the clock network, FCD on the
/// wires between blocks. It lists each element with what drives it, sorted, so equal forests give equal lists.
using BBIC_NETWORK = std::vector<std::pair<GID, GID>>;

BBIC_NETWORK bbic_network_of(const CDB_RE_ROUTING& routing, ROUTING_NETWORK type);
std::unordered_set<GID> bbic_used_gids(const CDB_RE_ROUTING& routing);
