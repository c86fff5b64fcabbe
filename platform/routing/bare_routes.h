#pragma once

#include "platform/core/forest.h"

class CDB_CHIP_DB_ENTRY;

/// Trees of routing-element indices, from output pins to input pins. They know no terminals.
using CDB_BARE_ROUTES = QGL_FOREST<int>;

/// Which form the routes of the chip have: the setting use_cdb_re_routing, which is off while they are bare.
class CDB_RE_ROUTING_INI {
public:
    static bool use_cdb_re_routing();
    static void set_use_cdb_re_routing(bool on);
};

/// Adds the routes to the chip's routing, with the terminals that the port maps give their pins, and turns
/// `use_cdb_re_routing` on. False, with the routing unchanged, when a root or a leaf serves no terminal of the net, or
/// when a connection misses a fabric register that it should pass.
bool convert_to_cdb_re_routing(CDB_CHIP_DB_ENTRY& chip, const CDB_BARE_ROUTES& routes);
