#include "fitter/fitx/placer/fitx_choosers.h"

#include <algorithm>
#include <cmath>
#include <random>

std::optional<GID> fitx_choose_random_location(const std::vector<GID>& candidates, const DYGR_PLACE_INFO& /*places*/)
{
    if (candidates.empty())
        return std::nullopt;
    std::random_device source;
    std::seed_seq seeds{source(), source(), source(), source(), source(), source()};
    std::mt19937 generator(seeds);
    return candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(generator)];
}

std::optional<GID> fitx_choose_first_location(const std::vector<GID>& candidates, const DYGR_PLACE_INFO& /*places*/)
{
    return candidates.empty() ? std::nullopt : std::optional(candidates.front());
}

FITX_LOCATION_CHOOSER fitx_choose_ring_location(XY centre, int radius)
{
    return [centre, radius](const std::vector<GID>& candidates, const DYGR_PLACE_INFO& places) {
        const auto distance_from_ring = [&](GID gid) {
            const int dx = places.get_block(gid)->x - centre.x;
            const int dy = places.get_block(gid)->y - centre.y;
            return std::abs(radius - std::sqrt(dx * dx + dy * dy));
        };
        const auto nearest = std::ranges::min_element(candidates, {}, distance_from_ring);
        return nearest == candidates.end() ? std::nullopt : std::optional(*nearest);
    };
}
