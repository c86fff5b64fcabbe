#pragma once

#include "fitter/fitx/placer/fitx_choosers.h"
#include "fitter/fitx/placer/fitx_cluster.h"
#include "fitter/fitx/placer/fitx_location.h"

/// The blocks that the clusters of a pass go to.
struct FITX_BLOCK_TYPE {
    DEVICE_ELEMENT kind;
    ATOM_MODE implementation;
};

using FITX_CLUSTER_PLACEMENT = std::map<GID, FITX_CLUSTER>;

/// Finds each cluster a free block of its own inside its region, for the smallest regions first. Fails the command
/// when one finds none. Moves no atom.
FITX_CLUSTER_PLACEMENT fitx_place_clusters(const std::vector<FITX_CLUSTER>& clusters,
                                           const FITX_LOCATION_CHOOSER& choose, const FITX_OCCUPIED_SET& occupied,
                                           FITX_BLOCK_TYPE type, const DYGR_PLACE_INFO& places);

void fitx_commit_cluster_placement(const FITX_CLUSTER_PLACEMENT& placement, const DYGR_PLACE_INFO& places);
