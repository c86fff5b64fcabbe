#pragma once

#include "platform/device/dygr_place_info.h"

#include <functional>
#include <optional>

/// Picks one of the blocks that a cluster may take; none when there is none.
using FITX_LOCATION_CHOOSER = std::function<std::optional<GID>(const std::vector<GID>&, const DYGR_PLACE_INFO&)>;

/// Seeded from the system at every pick, so no two runs are alike.
std::optional<GID> fitx_choose_random_location(const std::vector<GID>& candidates, const DYGR_PLACE_INFO& places);
std::optional<GID> fitx_choose_first_location(const std::vector<GID>& candidates, const DYGR_PLACE_INFO& places);
/// Picks the first of the blocks nearest to a circle.
FITX_LOCATION_CHOOSER fitx_choose_ring_location(XY centre, int radius);
