#pragma once

#include "platform/core/ids.h"

#include <iosfwd>
#include <vector>

class CDB_CHIP_DB_ENTRY;
class DYGR_ROUTE_INFO;

/// Routes every net of a chip that has no routing yet, and stores the result there. Otherwise it fails the command and
/// stores nothing.
void fitx_route_netlist(CDB_CHIP_DB_ENTRY& chip);

/// Routes one net over the empty device and prints its tree in pre-order, or else the connection that has no route.
/// Tells whether there was a route.
bool fitx_print_route_paths(const DYGR_ROUTE_INFO& graph, GID source, const std::vector<GID>& destinations,
                            std::ostream& out);
