#pragma once

#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDB_ATOM_NODE;
class DEV_DEVICE;

// Locations and regions of the current device, as users read and type them.

const DEV_DEVICE& ftcl_eco_get_device();

/// "Unplaced" for NONE.
std::string ftcl_eco_get_location_name(GID gid);
std::string ftcl_eco_get_node_location_name(const CDB_ATOM_NODE* node);
/// "X12 Y7"
std::string ftcl_eco_get_tile_name(XY tile);
/// None for an unplaced node.
std::optional<XY> ftcl_eco_get_node_xy(const CDB_ATOM_NODE* node);

/// "GID:12". None for another text; NONE when no number follows.
std::optional<GID> ftcl_eco_parse_gid(std::string_view text);
/// The name of one site, such as LAB_FF_X3_Y4_N1. None for another text; NONE when the device has no such site.
std::optional<GID> ftcl_eco_parse_site_name(std::string_view text);
/// The same, or a text that holds "X3Y4N1".
std::optional<GID> ftcl_eco_parse_location(std::string_view text);

/// The digits of the first stretch of `text` in which each of `letters` is followed by some: "XY" finds 3 and 4 in
/// "atX3Y4". Empty when there is no such stretch.
std::vector<std::string_view> ftcl_eco_find_coordinates(std::string_view text, std::string_view letters);
/// Posts an error, and answers none, when one of them is too large.
std::optional<std::vector<int>> ftcl_eco_read_coordinates(const std::vector<std::string_view>& digits);

/// Writes one point, such as "X3 Y4", twice, which makes a region of it. Other texts stay as they are.
std::string ftcl_eco_parse_xy(const std::string& text);
/// "X1 Y2 X3 Y4" in either letter case. The box is invalid for any other text.
BBOX ftcl_eco_parse_region(std::string_view text);

/// What a search without a region covers: the grid, and one more column and row.
BBOX ftcl_eco_get_whole_die_box();
int64_t ftcl_eco_count_locations(const BBOX& box);
/// The part of a typed box that a search visits: all of it, unless it is far too large to list.
BBOX ftcl_eco_limit_search_box(const BBOX& box);
/// Column by column.
std::vector<XY> ftcl_eco_list_locations(const BBOX& box);
