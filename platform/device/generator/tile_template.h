#pragma once

#include "platform/core/enums/atom_mode.h"
#include "platform/core/enums/family.h"
#include "platform/device/dygr_route_info.h"
#include "platform/device/generator/channel.h"
#include "platform/device/generator/element_traits.h"
#include "platform/device/generator/floorplan.h"

/// What drives an element, as seen from its tile.
struct TILE_SOURCE {
    enum class ORIGIN : uint8_t {
        OWN,      ///< An element of the tile's template.
        EXIT,     ///< An exit of the channel.
        ROW,      ///< The row clock of a global network.
        ROOT,     ///< The root of a global network.
        PREVIOUS, ///< An element of the block that precedes this one in a chain.
    };

    ORIGIN origin;
    int number;

    static TILE_SOURCE own(int element) { return {ORIGIN::OWN, element}; }
};

/// An element that every tile of one type has. Pins and their muxes hold the BLOCK_PIN in z and its number in index.
struct TILE_ELEMENT {
    static constexpr int WHOLE_BLOCK = -1;

    DEVICE_ELEMENT kind;
    int z;
    int index;
    ELEMENT_TRAITS traits = dev_element_traits(kind);
    bool is_hipi_site = false; ///< The element that follows a site is its clock pin.
    int place = WHOLE_BLOCK;   ///< The sub-location that a pin serves.
    std::vector<TILE_SOURCE> sources = {};
};

/// One type of tile: its block, its routing elements other than wires, and what feeds the wires that start in it.
struct TILE_TEMPLATE {
    static constexpr int NO_ELEMENT = -1;
    static constexpr size_t PIN_KINDS = static_cast<size_t>(BLOCK_PIN::DEDICATED_OUTPUT) + 1;

    DEVICE_ELEMENT kind = DEVICE_ELEMENT::NONE;
    ATOM_MODE implementation = ATOM_MODE::DEFAULT_IMPL;
    std::vector<DEVICE_ELEMENT> places;

    std::vector<TILE_ELEMENT> elements;
    std::vector<std::vector<TILE_SOURCE>> wire_sources; ///< By wire number.

    // Numbers of elements
    std::array<std::vector<int>, PIN_KINDS> pins;
    std::vector<int> pulse_muxes;
    std::vector<int> spines; ///< Only in a clock block.
};

/// The SCLKMUX_RE of a sector are numbered from the root down.
constexpr int SECTOR_INPUT_MUX_Z = 0;

TILE_TEMPLATE dev_make_tile_template(TILE_TYPE type, FAMILY family, const DEV_CHANNEL& channel);
