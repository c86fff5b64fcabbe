#pragma once

#include "platform/device/dygr_place_info.h"
#include "platform/device/generator/tile_template.h"

/// The elements of a tile are contiguous: those of its template, then its wires, then its share of the clock network.
struct DYGR_ROUTE_INFO::INDEX {
    struct TILE {
        const TILE_TEMPLATE* pattern;
        uint32_t begin;
        uint32_t end;

        GID gid_of(int element) const { return routing_gid(begin + static_cast<uint32_t>(element)); }
    };

    const DYGR_PLACE_INFO* place_info = nullptr;
    std::array<TILE_TEMPLATE, TILE_TYPES> templates;
    std::vector<TILE> tiles;
    std::vector<GID> roots;

    const TILE& tile_at(XY tile) const { return tiles[place_info->get_tile_number(tile)]; }
};
