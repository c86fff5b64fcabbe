#pragma once

#include "platform/core/picoseconds.h"
#include "platform/project/qhd_design.h"
#include "platform/timing/sdc_constraints.h"

#include <optional>

// A design keeps the timing constraints that its fit was made under, so that a timing answer given after the project's
// constraints changed, by a command or by a script that failed after it had set some, can say that the fit had others.
// Each change of constraints is stored as it is made, so only the design can tell.

/// For a fit that starts, or a recompile that stores what it placed and routed: the constraints that the timer has
/// now. An undo takes the record back with the work.
void qhd_record_fit_constraints(QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints);
/// Whether the design's fit was made under other constraints than these; false for a design that does not say, as one
/// stored before designs kept them.
bool qhd_was_fitted_under_other_constraints(const QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints);

// A stored design can keep its worst setup slack, so that an editing session knows what its changes are compared with
// without timing the design as it loads. The figure holds for the design as recorded and for those constraints alone.

/// For a design about to be stored: its worst setup slack under these constraints, none where nothing is constrained.
void qhd_record_worst_setup_slack(QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints,
                                  std::optional<PICOSECONDS> slack);
/// The recorded figure, if the design holds one for these constraints. A store keeps it only with the design that it
/// was recorded for.
std::optional<std::optional<PICOSECONDS>> qhd_recorded_worst_setup_slack(const QHD_DESIGN& design,
                                                                         const SDC_CONSTRAINTS& constraints);
/// For the store: drops a figure that no longer holds for the design, so that no snapshot keeps one of another design.
void qhd_drop_stale_worst_setup_slack(QHD_DESIGN& design);
