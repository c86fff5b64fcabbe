#pragma once

#include "fitter/fitx/router/fitx_nc_router.h"

class CDB_ATOM_NETLIST;
class DEV_DEVICE;

/// One net for each output that has a pin, with one connection to each different pin that it feeds, behind fabric
/// registers too. Ports, unplaced atoms and links inside a block are passed over.
std::vector<FITX_NET> fitx_create_nets(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);
