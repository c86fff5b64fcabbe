#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_slack_pools.h"

#include <functional>

struct SPAR_STATE;

/// Gives each arc of the forest its own share of the slack of its paths, so that all arcs can use theirs up at once.
/// Those that the filters take out get the state IGNORE instead.
void allocate_slacks(SPAR_STATE& spar);

/// Hands `allocate` one pool after the other, worst first, until the slack of that side is used up.
void drain_slack_pools(SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side,
                       const std::function<void(const SLACK_POOL&)>& allocate);
