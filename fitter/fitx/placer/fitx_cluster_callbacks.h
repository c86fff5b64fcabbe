#pragma once

#include "fitter/fitx/placer/fitx_region.h"
#include "platform/core/enums/device_element.h"

class FITCC_DEVICE;

// What the passes of the placer hand to the clusterer.

/// Selects the atoms without a location that fit a site of this kind, or one inside a block of this kind.
FITX_ATOM_PREDICATE fitx_make_element_predicate(DEVICE_ELEMENT kind, const FITCC_DEVICE& device);
FITX_ATOM_PREDICATE fitx_exclude_virtual_ios(FITX_ATOM_PREDICATE predicate);

// Chains follow the atom-to-cell mapping. A mapped cluster is placed whole, unless all its atoms have a location.
/// Fails for a chain that is placed in part, which the chain's pass would move.
void fitx_check_chains_placed_whole_or_not(const CDB_ATOM_NETLIST& netlist);
bool fitx_is_in_a2c_cluster(const CDB_ATOM_NODE* atom);
std::optional<FITX_CLUSTER> fitx_extend_a2c_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom);
FITX_SCORES fitx_score_a2c_cluster(const FITX_CLUSTER& cluster, const FITX_POOL& pool);

// Other logic is packed by legality and region alone: the tightest region starts a cluster, the most alike join it.
std::optional<FITX_CLUSTER> fitx_extend_lab_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom);
FITX_SCORES fitx_score_lab_cluster(const FITX_CLUSTER& cluster, const FITX_POOL& pool, const FITX_REGION_MAP& map);

// Memories that differ only in their data share a block, in name order.
/// For LUTRAMs: one in each logic element before any element gets a second.
std::optional<FITX_CLUSTER> fitx_extend_ram_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom);
/// For RAM slices. It also gives the atom the data width of a block of its depth.
std::optional<FITX_CLUSTER> fitx_extend_ram_block_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom);
FITX_SCORES fitx_score_ram_cluster(const FITX_CLUSTER& cluster, const FITX_POOL& pool);

// One atom a block.
std::optional<FITX_CLUSTER> fitx_extend_single_atom(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom);
FITX_SCORES fitx_score_uniform(const FITX_CLUSTER& cluster, const FITX_POOL& pool);
