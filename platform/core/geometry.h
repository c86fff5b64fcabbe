#pragma once

#include <algorithm>
#include <compare>
#include <cstdlib>

/// A tile of the device grid.
struct XY {
    int x = 0;
    int y = 0;

    auto operator<=>(const XY&) const = default;
};

inline int manhattan_distance(XY a, XY b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

/// A rectangle of tiles, both corners included. The default box is empty.
struct BBOX {
    int x_min = 1;
    int y_min = 1;
    int x_max = 0;
    int y_max = 0;

    static BBOX at(XY tile) { return {tile.x, tile.y, tile.x, tile.y}; }

    bool is_valid() const { return x_min <= x_max && y_min <= y_max; }
    bool contains(XY tile) const { return tile.x >= x_min && tile.x <= x_max && tile.y >= y_min && tile.y <= y_max; }
    BBOX intersection(const BBOX& other) const
    {
        return {std::max(x_min, other.x_min), std::max(y_min, other.y_min), std::min(x_max, other.x_max),
                std::min(y_max, other.y_max)};
    }
    void extend(XY tile)
    {
        *this = is_valid() ? BBOX{std::min(x_min, tile.x), std::min(y_min, tile.y), std::max(x_max, tile.x),
                                  std::max(y_max, tile.y)}
                           : at(tile);
    }

    auto operator<=>(const BBOX&) const = default;
};
