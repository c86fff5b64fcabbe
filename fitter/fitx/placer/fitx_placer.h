#pragma once

#include <cstddef>

class CDB_ATOM_NETLIST;
class FITCC_DEVICE;

constexpr size_t FITX_LAB_CLUSTER_LIMIT = 6;

/// Places the atoms that have no location: chains, other logic (`limit` atoms to a LAB), LUTRAMs, RAM slices, DSP
/// blocks, virtual I/Os, and last whatever remains. Connections play no part in it.
///
/// A pass that fails ends the command and places nothing; the passes before it stay.
void fitx_place_unplaced_atoms(const CDB_ATOM_NETLIST& netlist, const FITCC_DEVICE& device, size_t limit);
