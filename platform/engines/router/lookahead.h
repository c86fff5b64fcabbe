#pragma once

#include "platform/core/picoseconds.h"
#include "platform/device/dygr_route_info.h"

#include <vector>

class DEV_DEVICE;

/// How much wire delay still lies between an element and a tile, if the best kinds of wire are free.
class ROUTE_LOOKAHEAD {
public:
    /// Made once for a device.
    static const ROUTE_LOOKAHEAD& of(const DEV_DEVICE& device);

    PICOSECONDS estimate(const DYGR_ROUTE_ELEMENT& from, XY tile) const
    {
        const XY gap = gap_between(from, tile);
        return m_horizontal[static_cast<size_t>(gap.x)] + m_vertical[static_cast<size_t>(gap.y)];
    }

    /// From the nearest tile at which a signal can leave the element. A wire has no exit at its mux.
    static XY gap_between(const DYGR_ROUTE_ELEMENT& from, XY tile)
    {
        const DIRECTION direction = from.get_direction();
        const auto gap = [&](int position, int low, DIRECTION rising, DIRECTION falling) {
            const int first = direction == rising ? low + 1 : low;
            const int last = direction == rising || direction == falling ? first + from.get_length() - 1 : low;
            return static_cast<int>(std::max({first - position, position - last, 0}));
        };
        return {gap(tile.x, from.get_x(), DIRECTION::RIGHT, DIRECTION::LEFT),
                gap(tile.y, from.get_y(), DIRECTION::UP, DIRECTION::DOWN)};
    }

private:
    /// By distance in tiles.
    std::vector<PICOSECONDS> m_horizontal;
    std::vector<PICOSECONDS> m_vertical;
};
