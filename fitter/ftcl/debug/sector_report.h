#pragma once

#include "platform/device/dygr_place_info.h"

/// Prints the clock sectors and the kind of each column, and guesses the zipper column and the row with the most LABs.
/// Sectors may reach beyond the grid.
void ftcl_report_sectors(const DYGR_PLACE_INFO& places, std::span<const BBOX> sectors);
