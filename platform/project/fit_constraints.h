#pragma once

#include "platform/project/qhd_design.h"
#include "platform/timing/sdc_constraints.h"

// A design keeps the timing constraints that its fit was made under, so that a timing answer given after the project's
// constraints changed, by a command or by a script that failed after it had set some, can say that the fit had others.
// Each change of constraints is stored as it is made, so only the design can tell.

/// For a fit that starts, or a recompile that stores what it placed and routed: the constraints that the timer has
/// now. An undo takes the record back with the work.
void qhd_record_fit_constraints(QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints);
/// Whether the design's fit was made under other constraints than these; false for a design that does not say, as one
/// stored before designs kept them.
bool qhd_was_fitted_under_other_constraints(const QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints);
