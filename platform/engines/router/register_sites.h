#pragma once

#include "platform/core/ids.h"

#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

/// The real sinks behind a route register that need a route.
std::vector<CDB_ATOM_ITERM*> route_register_sinks(const CDB_ATOM_NODE* route_register);

/// Whether the router may take a route register off its site.
bool route_register_may_move(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_NODE* route_register);

/// Whether it may stand on the element and get its clock there.
bool route_site_suits(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* route_register, GID element);

/// A site for an unplaced route register on the present route, with exactly its own sinks behind it; NONE when there is
/// none. The registers behind it must have theirs. It comes as near as it can to the even share of the delay that
/// timing assumed, and leaves sites for the unplaced registers before it.
GID route_find_site_on_route(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* route_register);
