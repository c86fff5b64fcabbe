#pragma once

#include "platform/core/enums/atom_mode.h"
#include "platform/core/enums/device_element.h"
#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <span>
#include <vector>

/// A top-level block or one of its sub-locations. Atoms stand on sub-locations.
struct DYGR_PLACE_BLOCK {
    DEVICE_ELEMENT kind;
    ATOM_MODE implementation; ///< Of the top-level block: ALE_FF for a plain LAB, MLAB, or DEFAULT_IMPL.
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t sub_block_count; ///< The sub-locations follow their block in gid order, by z.
    GID parent;              ///< NONE for a top-level block.

    XY get_xy() const { return {x, y}; }
    bool is_top_level() const { return parent == GID::NONE; }
};

/// The placement blocks of a device: at most one top-level block a tile. A query off the grid, or about a gid that is
/// no block, answers none.
class DYGR_PLACE_INFO {
public:
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    size_t size() const { return m_blocks.size(); }
    bool contains(XY tile) const { return tile.x >= 0 && tile.x < m_width && tile.y >= 0 && tile.y < m_height; }
    /// Numbers the tiles of the grid from 0, for side tables.
    size_t get_tile_number(XY tile) const { return static_cast<size_t>(tile.x) * m_height + tile.y; }

    const DYGR_PLACE_BLOCK* get_block(GID gid) const
    {
        return is_block_gid(gid) && index_of(gid) < m_blocks.size() ? &m_blocks[index_of(gid)] : nullptr;
    }
    GID get_top_level_gid(GID gid) const;
    GID get_top_level_gid(XY tile) const;
    /// Kind NONE, or any kind that the place can hold, gives the sub-location; a top-level kind gives the block.
    GID get_gid(DEVICE_ELEMENT kind, int x, int y, int z) const;
    /// The top-level block of a tile, then its sub-locations.
    std::vector<GID> get_gids_at(XY tile) const;
    /// Whether an atom that needs a site of `kind` may stand at `gid`: one of its own kind, or of a kind it may be
    /// retyped to.
    bool can_hold(GID gid, DEVICE_ELEMENT kind) const;
    /// The other kinds that the place, or some place of the block, may take: the LUT places of a LAB that holds LUT
    /// RAM also take MLAB_CELL.
    std::vector<DEVICE_ELEMENT> get_retypes(GID gid) const;
    /// All blocks of a top-level kind, or all sub-locations that can hold `kind`, in gid order.
    std::span<const GID> get_locations(DEVICE_ELEMENT kind) const;

private:
    friend class DEV_BUILDER;

    int m_width = 0;
    int m_height = 0;
    std::vector<DYGR_PLACE_BLOCK> m_blocks;
    std::vector<GID> m_top_level_by_tile;
    std::vector<std::pair<DEVICE_ELEMENT, std::vector<GID>>> m_locations_by_kind;
};
