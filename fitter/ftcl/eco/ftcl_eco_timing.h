#pragma once

#include "platform/core/picoseconds.h"

#include <optional>

void ftcl_eco_load_timing_from_disk();

/// Ends the context, and with it the undo stack. With `pre_check`, a design that is not fully routed is left alone.
void update_timing(bool force_rebuild, bool pre_check);

/// Routes every connection that has no route, without the editor. After a failure, which is posted, nothing has
/// changed.
bool ftcl_eco_legacy_legalize();

/// The worst setup slack over every corner, as the summary of a fit gives it; none where nothing is constrained. A
/// corner chosen for the queries narrows the shared analysis, and then the design is timed on its own.
std::optional<PICOSECONDS> ftcl_eco_worst_setup_slack();
