#include "platform/device/generator/floorplan.h"

namespace {

constexpr int USUAL_SECTOR_SIZE = 16;
/// The last sector is cut off by the edge of the die, and must still hold its hard columns.
constexpr int MIN_SECTOR_SIZE = 5;
constexpr int MLAB_PERIOD = 4;
constexpr int FIRST_MLAB_COLUMN = 2;
constexpr int RING_PERIOD = 12;

int divide_up(int a, int b)
{
    return (a + b - 1) / b;
}

int sector_size(int extent)
{
    int size = divide_up(extent, divide_up(extent, USUAL_SECTOR_SIZE));
    while (extent % size != 0 && extent % size < MIN_SECTOR_SIZE)
        ++size;
    return size;
}

} // namespace

DEV_FLOORPLAN::DEV_FLOORPLAN(int width, int height)
    : m_bounds{0, 0, width - 1, height - 1}, m_sector_width(sector_size(width)), m_sector_height(sector_size(height))
{
}

std::vector<XY> DEV_FLOORPLAN::get_tiles() const
{
    std::vector<XY> tiles;
    for (int x = 0; x < get_width(); ++x)
        for (int y = 0; y < get_height(); ++y)
            tiles.push_back({x, y});
    return tiles;
}

std::array<int64_t, TILE_TYPES> DEV_FLOORPLAN::count_tiles() const
{
    std::array<int64_t, TILE_TYPES> counts{};
    for (const XY tile : get_tiles())
        ++counts[static_cast<size_t>(get_type(tile))];
    return counts;
}

TILE_TYPE DEV_FLOORPLAN::get_type(XY tile) const
{
    const bool on_side = tile.x == 0 || tile.x == m_bounds.x_max;
    const bool on_end = tile.y == 0 || tile.y == m_bounds.y_max;
    if (on_side && on_end)
        return (tile.x == 0) == (tile.y == 0) ? TILE_TYPE::PLL : TILE_TYPE::PERIPHERY;
    if (on_side)
        return tile.y % RING_PERIOD == 0 ? TILE_TYPE::PERIPHERY : TILE_TYPE::IO;
    if (on_end)
        return tile.x % RING_PERIOD == 0 ? TILE_TYPE::PLL : TILE_TYPE::IO;

    const BBOX sector = get_sector(tile);
    const XY clock = middle_of(sector);
    if (tile.x == clock.x)
        return tile.y == clock.y ? TILE_TYPE::CLOCK : TILE_TYPE::RAM;
    if (tile.x == clock.x + (sector.x_max - sector.x_min + 1) / 4)
        return TILE_TYPE::DSP;
    return tile.x % MLAB_PERIOD == FIRST_MLAB_COLUMN ? TILE_TYPE::MLAB : TILE_TYPE::LAB;
}

BBOX DEV_FLOORPLAN::get_sector(XY tile) const
{
    const int x = tile.x - tile.x % m_sector_width;
    const int y = tile.y - tile.y % m_sector_height;
    return m_bounds.intersection({x, y, x + m_sector_width - 1, y + m_sector_height - 1});
}

std::vector<BBOX> DEV_FLOORPLAN::get_sectors() const
{
    std::vector<BBOX> sectors;
    for (int x = 0; x < get_width(); x += m_sector_width)
        for (int y = 0; y < get_height(); y += m_sector_height)
            sectors.push_back(get_sector({x, y}));
    return sectors;
}
