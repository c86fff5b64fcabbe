#pragma once

#include "platform/core/geometry.h"

#include <climits>
#include <vector>

class CDB_ATOM_NODE;

struct FTCL_ECO_BOX_SEARCH_PARAMS {
    /// Legalize at each location, instead of only checking the placement.
    bool check_routing = false;
    /// Go on until a location has no violation, or else take the best. Needs `check_routing`.
    bool timing_driven = false;
    /// A box with at least this many locations is not searched whole: so many are drawn at random.
    int sample = INT_MAX;
};

/// Searches outwards from the centre of the box, and tells the user how it went. A failure changes nothing.
bool place_in_box(CDB_ATOM_NODE* node, const BBOX& box, const FTCL_ECO_BOX_SEARCH_PARAMS& params);

/// The points of the box that lie `ring` steps from its centre: the two rows, then the two columns.
std::vector<XY> ftcl_eco_get_ring_coords(const BBOX& box, int ring);
