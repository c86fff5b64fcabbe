#pragma once

#include "platform/core/enums/family.h"
#include "platform/device/generator/floorplan.h"

#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

constexpr int DEV_MIN_TRACKS = 2;
constexpr int DEV_MAX_TRACKS = 128;

enum class TRAIT_KIND { FAMILY, PART, DEVICE };

/// All that it takes to generate a device. Equal parameters give the same device, gid for gid.
struct DEV_PARAMETERS {
    FAMILY family = FAMILY::KR;
    int width = 0; ///< In tiles, the I/O ring included.
    int height = 0;
    int tracks = 0; ///< Wires that start in each tile and direction.
    /// Where the device differs from its family's usual traits.
    std::map<std::pair<TRAIT_KIND, int>, bool> traits;

    bool operator==(const DEV_PARAMETERS&) const = default;
};

/// What a design asks of a device.
struct DEV_DEMAND {
    int labs = 0;
    int lutram_labs = 0;
    int ram_blocks = 0;
    int dsp_blocks = 0;
    int pins = 0;
    int plls = 0;
    int clock_buffers = 0;
    int periphery_blocks = 0;
    int longest_chain_labs = 0;
};

/// What a design needs of some types of tile: this many of them, of any of the types.
struct DEV_TILE_NEED {
    std::vector<TILE_TYPE> types;
    int64_t count = 0;
};

/// Throws USER_ERROR unless a device can be made from them.
void dev_check_parameters(const DEV_PARAMETERS& parameters);
/// Sets the width and height that a text such as "20x16" gives; false, changing nothing, for any other text.
bool dev_parse_size(std::string_view text, DEV_PARAMETERS& parameters);

/// The side of the smallest square device like `parameters` that has the tiles of every need; none where the family
/// has no such device.
std::optional<int> dev_square_side_with_room(DEV_PARAMETERS parameters, std::span<const DEV_TILE_NEED> needs);
/// The tiles of the ring that a design needs: pads, PLLs, periphery blocks and clock buffers.
std::vector<DEV_TILE_NEED> dev_periphery_needs(const DEV_DEMAND& demand);

/// The tracks that a device of that size gets unless it is given a number.
int dev_default_tracks(int width, int height);

/// Fills in the size and track count that are still 0, with room to spare for `demand`.
DEV_PARAMETERS dev_size_for(DEV_PARAMETERS parameters, const DEV_DEMAND& demand);
