#pragma once

#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"

// These two fail the command when there is none.
FITCC_ENV& fitx_env();
const DEV_DEVICE& fitx_device();

/// Whether the device has a kind of site for every atom. It does not count the sites.
bool fitx_check_ip_available(const CDB_ATOM_NETLIST& netlist);
/// The first kind of site that suits the atom and that the device has; NONE if there is none.
DEVICE_ELEMENT fitx_first_available_element(const CDB_ATOM_NODE* atom, const FITCC_DEVICE& device);

/// Brings the port maps up to date. The modes are prefit, incremental and postfit; any other gives false.
bool fitx_run_u2b(std::string_view mode);

/// The first of that name: a port comes before its virtual I/O cell. Null if there is none.
CDB_ATOM_NODE* fitx_find_atom_by_name(std::string_view name, const CDB_ATOM_NETLIST& netlist);

/// The top-level block around a site, or on the tile of a routing element. NONE stays NONE; a gid that names nothing
/// on the device fails the command.
GID fitx_top_location_index(GID gid, const DEV_DEVICE& device);

/// Makes a register one of the routing fabric. Other atoms, and null, are left alone.
void fitx_mark_as_hipi(CDB_ATOM_NODE* atom);
