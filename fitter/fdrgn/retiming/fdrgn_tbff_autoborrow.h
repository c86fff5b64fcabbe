#pragma once

#include "fitter/fdrgn/export.h"

class FITCC_ENV;

// A fabric register of the KR family is clocked by a pulse, and lets data pass for as long as that lasts: it is a
// time-borrowing flip-flop (TBFF). A wider pulse lends more setup time and costs more hold time.

/// Chooses the pulse widths of the routed design and how much each register borrows.
FDRGN_EXPORT void fdrgn_optimize_tbff(FITCC_ENV* env);
/// Goes back to the narrowest pulses and no borrowing.
FDRGN_EXPORT void fdrgn_revert_tbff(FITCC_ENV* env);
