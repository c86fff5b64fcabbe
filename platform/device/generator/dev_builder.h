#pragma once

#include "platform/device/dev_device.h"
#include "platform/device/generator/route_index.h"

/// Fills an empty device by stamping a template on every tile. Only fan-in is described; fan-out is its mirror.
class DEV_BUILDER {
public:
    explicit DEV_BUILDER(DEV_DEVICE& device);
    void build();

private:
    using TILE = DYGR_ROUTE_INFO::INDEX::TILE;

    void add_block(XY tile, const TILE_TEMPLATE& pattern);
    void list_locations();

    void reserve();
    void announce(size_t elements, size_t edges) const;
    void add_tile_elements(XY tile, const TILE_TEMPLATE& pattern);
    GID add_element(XY tile, const TILE_ELEMENT& description);
    void add_wires(XY tile, DIRECTION direction, int track);
    void add_wire(XY tile, DIRECTION direction, int track, int length);
    int get_clock_distance(XY tile, const TILE_ELEMENT& description) const;

    void find_exits(XY tile);
    GID resolve(XY tile, TILE_SOURCE source) const;
    void connect_tile(XY tile);
    void connect_shared_element(XY tile, GID gid);
    void connect_sources(XY tile, const std::vector<TILE_SOURCE>& sources);
    void mirror_fanin();

    const TILE_TEMPLATE& get_template(XY tile) const;
    size_t get_wire_slot(XY mux_tile, DIRECTION direction, int track) const;
    size_t get_exit_slot(XY tile, int exit) const;

    DEV_DEVICE& m_device;
    DYGR_PLACE_INFO& m_places;
    DYGR_ROUTE_INFO& m_graph;
    DYGR_ROUTE_INFO::INDEX& m_index;
    DEV_FLOORPLAN m_floorplan;
    DEV_CHANNEL m_channel;

    std::vector<GID> m_wires;                ///< By the tile of the mux and the wire number.
    std::vector<GID> m_exits;                ///< The wire behind each exit of each tile.
    std::vector<uint32_t> m_first_row_clock; ///< By tile: the index of the first network's.
};
