#pragma once

#include "platform/core/picoseconds.h"
#include "platform/routing/cdb_re_routing.h"

#include <optional>

// The netlist as the router sees it. A connection runs from a real driver through any route registers to a real sink;
// the stretches between them are its segments. A connection is named by its sink.

/// Whether it is the data input of a route register, and so no real sink.
bool route_passes_through(const CDB_ATOM_ITERM* iterm);
/// The output at the start of the connection that `iterm` lies on; null when nothing drives it, or when the route
/// registers form a ring.
CDB_ATOM_OTERM* route_driver_of(const CDB_ATOM_ITERM* iterm);
/// The real sinks that an output reaches, behind route registers too.
std::vector<CDB_ATOM_ITERM*> route_sinks_of(const CDB_ATOM_OTERM* oterm);
/// The inputs that end the segments up to `iterm`, from the driver down: the data input of each route register on the
/// way, then `iterm`.
std::vector<CDB_ATOM_ITERM*> route_segments_of(CDB_ATOM_ITERM* iterm);
/// The placed route registers on the way to `iterm`, from the driver down.
std::vector<const CDB_ATOM_NODE*> route_placed_registers_of(const CDB_ATOM_ITERM* iterm);

/// Whether neither end may be modified, so that its route must stay as it is.
bool route_is_read_only(const CDB_ATOM_ITERM* iterm);
/// Whether it is a real sink whose two ends have pins. False while either end is unplaced.
bool route_is_needed(const CDB_ATOM_ITERM* iterm);
/// Whether the routing holds the whole connection as netlist and placement now want it: from the right driver's pin to
/// the right pin, with nothing missing, over exactly the placed fabric registers that it should pass, in their order.
bool route_is_complete(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm);
/// The sinks whose route is needed and not complete, in netlist order.
std::vector<CDB_ATOM_ITERM*> route_find_unrouted(const CDB_RE_ROUTING& routing, const CDB_ATOM_NETLIST& top);

/// The slow hot wire delay of each segment of a complete connection. A register takes its signal after the delay of its
/// element. The registers that are still unplaced share their stretch evenly.
std::optional<std::vector<PICOSECONDS>> route_segment_delays(const CDB_RE_ROUTING& routing, CDB_ATOM_ITERM* sink);
