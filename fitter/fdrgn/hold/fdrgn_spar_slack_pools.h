#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_component.h"

/// The adjustable edges of one path, from its start to its end, and the slack that they have to share.
struct SLACK_POOL {
    std::vector<int> edges;
    PICOSECONDS slack = TIME_UNSET;
};

/// That of the worst path whose slack is not yet used up. Empty when there is none.
SLACK_POOL seed_pool(const SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side);

/// The last edge takes the remainder.
void allocate_equally(SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side, const SLACK_POOL& pool);

/// Lays a hold violation on the edges by the setup slack that they have to spare, and charges that for it.
void allocate_proportionally(SLACK_ALLOC_COMPONENT& component, const SLACK_POOL& pool, float budget_scale);
