#include "platform/engines/router/lookahead.h"

#include "platform/device/dev_device.h"
#include "platform/engines/router/workspace.h"

#include <map>

namespace {

/// The least delay for each distance along one axis, from the wires that start in the device's first tile.
std::vector<PICOSECONDS> delays_along(const DYGR_ROUTE_INFO& graph, DIRECTION direction, int tiles)
{
    std::map<int, PICOSECONDS> delay_by_length;
    for (GID gid : graph.gids_at({0, 0})) {
        if (const DYGR_ROUTE_ELEMENT& wire = graph.get_element(gid); wire.get_direction() == direction) {
            PICOSECONDS& delay = delay_by_length.try_emplace(wire.get_length(), TIME_UNSET).first->second;
            delay = std::min(delay, route_branch_delay(wire));
        }
    }

    std::vector<PICOSECONDS> delays(static_cast<size_t>(tiles));
    for (int distance = 1; distance < tiles; ++distance) {
        PICOSECONDS least = TIME_UNSET;
        for (const auto& [length, delay] : delay_by_length)
            least = std::min(least, delay + delays[static_cast<size_t>(std::max(distance - length, 0))]);
        delays[static_cast<size_t>(distance)] = least;
    }
    return delays;
}

} // namespace

const ROUTE_LOOKAHEAD& ROUTE_LOOKAHEAD::of(const DEV_DEVICE& device)
{
    static DEV_PARAMETERS parameters;
    static ROUTE_LOOKAHEAD lookahead;
    if (parameters != device.get_parameters()) {
        parameters = device.get_parameters();
        lookahead.m_horizontal = delays_along(device.get_route_info(), DIRECTION::RIGHT, parameters.width);
        lookahead.m_vertical = delays_along(device.get_route_info(), DIRECTION::UP, parameters.height);
    }
    return lookahead;
}
