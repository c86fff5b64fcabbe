#pragma once

#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan.h"

struct FDRGN_MAC_MERGE_PAIR {
    FDRGN_MAC_MERGE_MAC_INFO* first;
    FDRGN_MAC_MERGE_MAC_INFO* second; ///< Null for a MAC that stays single.
};

/// Pairs the neighbours in each column of each group, whose members are sorted by early placement. The pairs with the
/// least room come first.
std::vector<FDRGN_MAC_MERGE_PAIR>
fdrgn_make_mergeable_pairs(const std::vector<std::vector<FDRGN_MAC_MERGE_MAC_INFO*>>& groups, int grid_area,
                           bool verbose);
