#include "platform/device/dygr_place_info.h"

#include <algorithm>

GID DYGR_PLACE_INFO::get_top_level_gid(GID gid) const
{
    const DYGR_PLACE_BLOCK* block = get_block(gid);
    if (!block)
        return GID::NONE;
    return block->is_top_level() ? gid : block->parent;
}

GID DYGR_PLACE_INFO::get_top_level_gid(XY tile) const
{
    return contains(tile) ? m_top_level_by_tile[get_tile_number(tile)] : GID::NONE;
}

GID DYGR_PLACE_INFO::get_gid(DEVICE_ELEMENT kind, int x, int y, int z) const
{
    const GID top = get_top_level_gid(XY{x, y});
    const DYGR_PLACE_BLOCK* block = get_block(top);
    if (!block || z < 0 || z >= block->sub_block_count)
        return GID::NONE;
    if (kind == block->kind)
        return z == block->z ? top : GID::NONE;
    const GID place = block_gid(index_of(top) + 1 + static_cast<size_t>(z));
    return kind == DEVICE_ELEMENT::NONE || can_hold(place, kind) ? place : GID::NONE;
}

std::vector<GID> DYGR_PLACE_INFO::get_gids_at(XY tile) const
{
    std::vector<GID> gids;
    const GID top = get_top_level_gid(tile);
    if (const DYGR_PLACE_BLOCK* block = get_block(top))
        for (size_t n = 0; n <= static_cast<size_t>(block->sub_block_count); ++n)
            gids.push_back(block_gid(index_of(top) + n));
    return gids;
}

bool DYGR_PLACE_INFO::can_hold(GID gid, DEVICE_ELEMENT kind) const
{
    const DYGR_PLACE_BLOCK* block = get_block(gid);
    if (!block || block->is_top_level())
        return false;
    return block->kind == kind || std::ranges::count(get_retypes(gid), kind) > 0;
}

std::vector<DEVICE_ELEMENT> DYGR_PLACE_INFO::get_retypes(GID gid) const
{
    const DYGR_PLACE_BLOCK* block = get_block(gid);
    const bool holds_lutram = block && block->implementation == ATOM_MODE::MLAB &&
                              (block->is_top_level() || block->kind == DEVICE_ELEMENT::LAB_COMB);
    return holds_lutram ? std::vector{DEVICE_ELEMENT::MLAB_CELL} : std::vector<DEVICE_ELEMENT>{};
}

std::span<const GID> DYGR_PLACE_INFO::get_locations(DEVICE_ELEMENT kind) const
{
    for (const auto& [listed_kind, gids] : m_locations_by_kind)
        if (listed_kind == kind)
            return gids;
    return {};
}
