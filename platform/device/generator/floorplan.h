#pragma once

#include "platform/core/geometry.h"

#include <array>
#include <cstdint>
#include <vector>

enum class TILE_TYPE { LAB, MLAB, RAM, DSP, IO, PLL, PERIPHERY, CLOCK };
constexpr size_t TILE_TYPES = 8;

/// Which block stands on which tile: a ring of I/O around columns of LABs. Each column of sectors has one RAM and one
/// DSP column. A sector's clock block replaces a RAM block, so that it interrupts no chain.
class DEV_FLOORPLAN {
public:
    /// The least that holds a column of each kind, and a RAM block beside the clock block.
    static constexpr int MIN_WIDTH = 6;
    static constexpr int MIN_HEIGHT = 4;

    DEV_FLOORPLAN(int width, int height);

    int get_width() const { return m_bounds.x_max + 1; }
    int get_height() const { return m_bounds.y_max + 1; }
    const BBOX& get_bounds() const { return m_bounds; }
    XY get_middle() const { return middle_of(m_bounds); }
    /// Column by column, which is the order of gids.
    std::vector<XY> get_tiles() const;

    TILE_TYPE get_type(XY tile) const;
    /// The tiles of each type, by type.
    std::array<int64_t, TILE_TYPES> count_tiles() const;
    BBOX get_sector(XY tile) const;
    std::vector<BBOX> get_sectors() const;
    /// The clock block that serves a tile.
    XY get_clock_tile(XY tile) const { return middle_of(get_sector(tile)); }

private:
    static XY middle_of(const BBOX& box) { return {(box.x_min + box.x_max + 1) / 2, (box.y_min + box.y_max + 1) / 2}; }

    BBOX m_bounds;
    int m_sector_width;
    int m_sector_height;
};
