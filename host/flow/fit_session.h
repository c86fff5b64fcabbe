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
/// The nodes of the loaded design that have changed since it was loaded or committed, as the netlist and the routing
/// told: their cell, place, connections or routing. What run_fit changes is its own, and is not counted. A plain read,
/// which a signal handler may make.
int64_t host_fit_changed_nodes();
/// Shuts netforge down and unloads the design. Does nothing when no fit is loaded.
void host_end_fit();
