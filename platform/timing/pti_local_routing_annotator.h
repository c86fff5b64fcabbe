#pragma once

#include "platform/core/ids.h"
#include "platform/device/fdi_timing_model.h"

#include <vector>

class CDB_ATOM_ITERM;
class CDB_CHIP_DB_ENTRY;

/// A wire that no net uses, and that could hang on a route as a load.
struct PTI_DANGLING_RE_DELAY {
    GID parent;
    GID child;
    /// By how much it slows the connection, together with all the wires that are listed before it.
    PICOSECONDS delay_increase;
};

/// Tells what changes to a route would do to its delay at one corner. It only reads, so any thread may have one.
class PTI_LOCAL_ROUTING_ANNOTATOR {
public:
    PTI_LOCAL_ROUTING_ANNOTATOR(const CDB_CHIP_DB_ENTRY& chip, TDB_CORNER corner) : m_chip(chip), m_corner(corner) {}

    /// For the segment that ends at that input, as many as the fanout limits allow. Those nearest the input come first,
    /// since they slow the fewest other sinks.
    std::vector<PTI_DANGLING_RE_DELAY> find_dangling_routes_to_increase_iterm_delay(const CDB_ATOM_ITERM* iterm) const;

private:
    const CDB_CHIP_DB_ENTRY& m_chip;
    TDB_CORNER m_corner;
};
