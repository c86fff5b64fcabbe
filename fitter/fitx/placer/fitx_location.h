#pragma once

#include "platform/device/dev_device.h"

#include <unordered_set>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

struct FITX_ATOM_LOCATION {
    GID gid;
    DEVICE_ELEMENT element;
};

using FITX_OCCUPIED_SET = std::unordered_set<GID>;

/// Asks neither whether the location is free nor whether it suits the atom.
void fitx_place_atom_at(CDB_ATOM_NODE* atom, const FITX_ATOM_LOCATION& location);

/// None unless the text names a site or a routing element of the device. A whole tile is nothing to stand on.
std::optional<FITX_ATOM_LOCATION> fitx_parse_location(std::string_view text, const DEV_DEVICE& device);
std::optional<FITX_ATOM_LOCATION> fitx_get_assigned_location(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device);

/// Whether the atom stands somewhere, or is assigned a location.
bool fitx_has_location(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device);

/// Where atoms stand, and what is assigned to the others.
FITX_OCCUPIED_SET fitx_collect_occupied_locations(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);
/// The top-level blocks of those.
FITX_OCCUPIED_SET fitx_collect_occupied_place_gids(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);

/// Puts each atom that is assigned a location there, wherever it stood.
void fitx_place_constrained_atoms(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);
