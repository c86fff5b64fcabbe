#pragma once

#include "host/flow/fit_stages.h"

struct HOST_FIT_REQUEST {
    FIT_STAGE first = FIT_STAGE::PLAN;
    FIT_STAGE last = FIT_STAGE::FINALIZE;
    FIT_STEPS steps;
};

/// Fits the open project, checks the result and stores the snapshot of the last stage. A failure is a USER_ERROR.
/// Nothing stays loaded.
///
/// The setting rapid_recompile, such as "retimed" or "placed -place_fixup", builds the fit on that stored snapshot.
void host_run_fit(const HOST_FIT_REQUEST& request);
