#pragma once

#include <string_view>

class FDRGN_DSP_FLOORPLAN;
class FITCC_ENV;
struct FDRGN_MAC_MERGE_MAC_INFO;

// Debug output of the DSP operations. Files go to the working directory; one that cannot be written is passed over.

void fdrgn_dump_mac_netlist(const FITCC_ENV* env, std::string_view file_name);
/// Each writes two files: a report of the atoms, the floorplan and the merges, and a list of placements.
void fdrgn_dump_logical_mac_merge(const FDRGN_DSP_FLOORPLAN& floorplan);
void fdrgn_dump_physical_mac_merge(const FDRGN_DSP_FLOORPLAN& floorplan);

void print_constraints_on_atom_for_debug(const FDRGN_MAC_MERGE_MAC_INFO& mac);
