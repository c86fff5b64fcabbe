#pragma once

#include "platform/core/geometry.h"

#include <optional>
#include <string_view>
#include <vector>

class CDB_CHIP_DB_ENTRY;

/// The boxes of a REGION value: two corners for each, as "X1 Y1 X4 Y6; X8 Y1 X9 Y2". The letters and the semicolons may
/// be left out.
std::optional<std::vector<BBOX>> qhd_parse_region(std::string_view text);
/// For a text that is no region because a box gives its corners in the wrong order, which box that is and how it is
/// written; empty for any other text.
std::string qhd_describe_swapped_corners(std::string_view text);

/// Replaces the chip's constraints by those that the LOCATION and REGION assignments ask for. An assignment to a port
/// binds its pad, so call it once the I/O atoms exist. Throws USER_ERROR for one that the device cannot meet, and warns
/// of one that names nothing.
void qhd_apply_location_assignments(CDB_CHIP_DB_ENTRY& chip);
