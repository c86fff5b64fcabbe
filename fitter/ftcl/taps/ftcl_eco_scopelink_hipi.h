#pragma once

#include "fitter/ftcl/taps/ftcl_eco_tap.h"

#include <tcl.h>

#include <optional>

/// Spreads the fabric registers of each tap along its route. What does not work out is taken back.
void fixup_hipi_pipeline_locations(Tcl_Interp* interp, const FTCL_ECO_TAPS& taps);

/// The next register's position on a path that is numbered from its sink: below `last`, the position of the register
/// before it, and with room for the rest of the `remaining` ones. None when no usable position is left.
std::optional<size_t> ftcl_eco_slk_next_hipi_position(const std::vector<bool>& is_usable, size_t last,
                                                      size_t remaining);
