#pragma once

#include "platform/tcl/command.h"

/// The command tables of netforge's two packages.
std::vector<ATCL_CMD> fdrgn_fdrgn_commands();
std::vector<ATCL_CMD> fdrgn_eco_fitter_commands();
