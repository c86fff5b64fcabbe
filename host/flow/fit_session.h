#pragma once

#include "platform/core/enums/snapshot.h"
#include "platform/fitter/fit2_env.h"

// A fit from the host's side: a loaded design with netforge initialized on it. Failures are USER_ERRORs.

using FIT_STAGE = FIT2_ENV::STAGE;

/// The snapshot that a stage produces.
SNAPSHOT host_snapshot_of(FIT_STAGE stage);

/// Loads a snapshot of the open project, in place of any loaded fit, and starts a fit of it in that stage.
void host_begin_fit(SNAPSHOT source, FIT_STAGE stage);
/// Makes the loaded fit produce the snapshot of that stage.
void host_enter_stage(FIT_STAGE stage);
/// Stores the loaded design as its current snapshot. The fit stays loaded.
void host_commit_fit();
/// Counts the changes of the loaded design that are not committed, from the first design on.
void host_watch_changes();
/// Shuts netforge down and unloads the design. Does nothing when no fit is loaded.
void host_end_fit();
