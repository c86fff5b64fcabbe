#pragma once

#include "fitter/fdrgn/preservation/keep_sets.h"

class DYGR_ROUTE_INFO;

// With qhd_bbic_debug on, these write numbered files into the working directory.
void bbic_dump_routing(std::string_view tag);
void bbic_dump_netlist(const CDB_ATOM_NETLIST& netlist, std::string_view tag);

void bbic_print_keep_stats(const CDB_ATOM_NETLIST& netlist, const BBIC_ATOM_SET& keep, std::string_view label);

/// Lists the unused block outputs that have lost some of their ways out to the chip's routing.
void detect_placement_dead_zones();
/// The fanouts of an element that are not claimed, block input lines aside.
unsigned bbic_count_free_fanouts(GID gid, const DYGR_ROUTE_INFO& route_info, const BBIC_GID_SET& claimed);
