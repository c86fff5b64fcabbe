#pragma once

#include "platform/core/enums/device_element.h"
#include "platform/core/enums/direction.h"
#include "platform/core/geometry.h"

#include <array>
#include <vector>

/// In this order the opposite of a direction is its neighbour.
constexpr std::array WIRE_DIRECTIONS{DIRECTION::LEFT, DIRECTION::RIGHT, DIRECTION::UP, DIRECTION::DOWN};

constexpr size_t index_of(DIRECTION direction)
{
    return static_cast<size_t>(direction) - static_cast<size_t>(WIRE_DIRECTIONS.front());
}
constexpr DIRECTION opposite_of(DIRECTION direction)
{
    return WIRE_DIRECTIONS[index_of(direction) ^ 1];
}
constexpr bool is_horizontal(DIRECTION direction)
{
    return direction == DIRECTION::LEFT || direction == DIRECTION::RIGHT;
}
/// Such a wire has its mux at the end opposite its own x and y.
constexpr bool is_decreasing(DIRECTION direction)
{
    return direction == DIRECTION::LEFT || direction == DIRECTION::DOWN;
}
constexpr XY step_from(XY tile, DIRECTION direction, int distance)
{
    const int step = is_decreasing(direction) ? -distance : distance;
    return is_horizontal(direction) ? XY{tile.x + step, tile.y} : XY{tile.x, tile.y + step};
}

/// A point at which a signal can leave a wire: `distance` tiles after its mux.
struct WIRE_EXIT {
    DIRECTION direction;
    int track;
    int distance;
};

/// The wires that start in every tile, and the exits that every tile therefore sees.
class DEV_CHANNEL {
public:
    explicit DEV_CHANNEL(int tracks);

    int get_tracks() const { return m_tracks; }
    /// Numbers the wires that start in one tile.
    size_t get_wire_count() const { return WIRE_DIRECTIONS.size() * static_cast<size_t>(m_tracks); }
    size_t get_wire_number(DIRECTION direction, int track) const
    {
        return index_of(direction) * static_cast<size_t>(m_tracks) + static_cast<size_t>(track);
    }

    static DEVICE_ELEMENT get_kind(DIRECTION direction, int track);
    /// Unless the edge of the die cuts it short.
    static int get_full_length(DIRECTION direction, int track);
    static bool is_site_track(int track) { return track % 2 == 0; }

    const std::vector<WIRE_EXIT>& get_exits() const { return m_exits; }
    /// Numbers of exits: those at the far end of a wire, by track, and those on its way.
    const std::vector<int>& get_ending(DIRECTION direction) const { return m_ending[index_of(direction)]; }
    const std::vector<int>& get_passing(DIRECTION direction) const { return m_passing[index_of(direction)]; }

private:
    int m_tracks;
    std::vector<WIRE_EXIT> m_exits;
    std::array<std::vector<int>, WIRE_DIRECTIONS.size()> m_ending;
    std::array<std::vector<int>, WIRE_DIRECTIONS.size()> m_passing;
};
