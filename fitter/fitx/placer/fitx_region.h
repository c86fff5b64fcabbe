#pragma once

#include "fitter/fitx/placer/fitx_cluster.h"
#include "platform/core/geometry.h"

/// The tiles that lie in at least one of the boxes, which may overlap.
using FITX_REGION = std::vector<BBOX>;

/// The region of an atom that may stand anywhere.
constexpr BBOX FITX_DEFAULT_BOX{0, 0, 32767, 32767};

bool fitx_point_in_any_box(const FITX_REGION& region, XY tile);
FITX_REGION fitx_intersect_box_lists(const FITX_REGION& first, const FITX_REGION& second);
/// A tile counts once for each box that holds it.
int64_t fitx_box_list_area(const FITX_REGION& region);

/// What the REGION nearest to the atom in the hierarchy, and a LOCATION that names a whole tile, leave to it.
FITX_REGION fitx_get_atom_region(const CDB_ATOM_NODE* atom);
/// None when its atoms have no tile in common.
std::optional<FITX_REGION> fitx_get_cluster_region(const FITX_CLUSTER& cluster);

/// The regions of a netlist's atoms, read once. Designs have few different ones, so they are numbered.
class FITX_REGION_MAP {
public:
    explicit FITX_REGION_MAP(const CDB_ATOM_NETLIST& netlist);

    const std::vector<FITX_REGION>& regions() const { return m_regions; }
    size_t number_of(const CDB_ATOM_NODE* atom) const;

private:
    std::vector<FITX_REGION> m_regions;
    std::vector<size_t> m_numbers; ///< By atom id.
};
