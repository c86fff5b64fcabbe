#include "platform/device/dev_parameters.h"

#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/device/block_layout.h"
#include "platform/device/generator/floorplan.h"

#include <algorithm>
#include <array>

namespace {

constexpr int MAX_SIDE = 1000;
constexpr int MAX_TILES = 200 * 200;

/// Leaves room for later edits even to the smallest design.
constexpr int MIN_DEFAULT_SIDE = 10;
constexpr int LAB_USE_PERCENT = 70;
constexpr int HARD_BLOCK_USE_PERCENT = 85;

void check_size(int width, int height)
{
    if (width < DEV_FLOORPLAN::MIN_WIDTH || height < DEV_FLOORPLAN::MIN_HEIGHT)
        throw USER_ERROR("a device of {}x{} tiles is too small: the least is {}x{}", width, height,
                         DEV_FLOORPLAN::MIN_WIDTH, DEV_FLOORPLAN::MIN_HEIGHT);
    if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_TILES)
        throw USER_ERROR("a device of {}x{} tiles is too large: the most is {} tiles, and {} a side", width, height,
                         MAX_TILES, MAX_SIDE);
}

bool has_room(int width, int height, const DEV_DEMAND& demand)
{
    const std::array<int64_t, TILE_TYPES> counts = DEV_FLOORPLAN(width, height).count_tiles();
    const auto count = [&](TILE_TYPE type) { return counts[static_cast<size_t>(type)]; };
    const auto fits = [](int64_t needed, int64_t available, int percent) {
        return needed * 100 <= available * percent;
    };

    return fits(demand.labs, count(TILE_TYPE::LAB) + count(TILE_TYPE::MLAB), LAB_USE_PERCENT) &&
           fits(demand.lutram_labs, count(TILE_TYPE::MLAB), LAB_USE_PERCENT) &&
           fits(demand.ram_blocks, count(TILE_TYPE::RAM), HARD_BLOCK_USE_PERCENT) &&
           fits(demand.dsp_blocks, count(TILE_TYPE::DSP), HARD_BLOCK_USE_PERCENT) &&
           fits(demand.pins, count(TILE_TYPE::IO) * IO_CELLS, HARD_BLOCK_USE_PERCENT) &&
           demand.plls <= count(TILE_TYPE::PLL) && demand.periphery_blocks <= count(TILE_TYPE::PERIPHERY) &&
           demand.clock_buffers <= count(TILE_TYPE::CLOCK) * CLOCK_BUFFERS;
}

} // namespace

// Connections get longer as the die grows.
int dev_default_tracks(int width, int height)
{
    constexpr int LEAST = 24;
    constexpr int MOST = 32;
    constexpr int STEP = 4;
    constexpr int HALF_PERIMETER_PER_STEP = 36;
    return std::min(LEAST + (width + height) / HALF_PERIMETER_PER_STEP * STEP, MOST);
}

bool dev_parse_size(std::string_view text, DEV_PARAMETERS& parameters)
{
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        return false;
    const std::optional<int> width = gen_parse_number<int>(text.substr(0, cross));
    const std::optional<int> height = gen_parse_number<int>(text.substr(cross + 1));
    if (!width || !height || *width <= 0 || *height <= 0)
        return false;
    parameters.width = *width;
    parameters.height = *height;
    return true;
}

void dev_check_parameters(const DEV_PARAMETERS& parameters)
{
    const FAMILY family = parameters.family;
    if (family != FAMILY::KR && family != FAMILY::QZ && family != FAMILY::VH_15 && family != FAMILY::VH_50)
        throw USER_ERROR("there is no device family {}: choose 48, 28, 15 or 50", enum_number(family));
    check_size(parameters.width, parameters.height);
    if (parameters.tracks < DEV_MIN_TRACKS || parameters.tracks > DEV_MAX_TRACKS)
        throw USER_ERROR("a device cannot have {} tracks: choose {} to {}", parameters.tracks, DEV_MIN_TRACKS,
                         DEV_MAX_TRACKS);
}

DEV_PARAMETERS dev_size_for(DEV_PARAMETERS parameters, const DEV_DEMAND& demand)
{
    constexpr int RING_ROWS = 2;
    const bool choose_width = parameters.width == 0;
    const bool choose_height = parameters.height == 0;
    for (int side = MIN_DEFAULT_SIDE;; ++side) {
        if (choose_width)
            parameters.width = side;
        if (choose_height)
            parameters.height = std::max(side, demand.longest_chain_labs + RING_ROWS);
        check_size(parameters.width, parameters.height);
        if (!(choose_width || choose_height) || has_room(parameters.width, parameters.height, demand))
            break;
    }
    if (parameters.tracks == 0)
        parameters.tracks = dev_default_tracks(parameters.width, parameters.height);
    dev_check_parameters(parameters);
    return parameters;
}

std::vector<DEV_TILE_NEED> dev_periphery_needs(const DEV_DEMAND& demand)
{
    const auto blocks = [](int64_t cells, int64_t per_block) { return (cells + per_block - 1) / per_block; };
    return {{{TILE_TYPE::IO}, blocks(demand.pins, IO_CELLS)},
            {{TILE_TYPE::PLL}, demand.plls},
            {{TILE_TYPE::PERIPHERY}, demand.periphery_blocks},
            {{TILE_TYPE::CLOCK}, blocks(demand.clock_buffers, CLOCK_BUFFERS)}};
}

std::optional<int> dev_square_side_with_room(DEV_PARAMETERS parameters, std::span<const DEV_TILE_NEED> needs)
{
    // A square within the device has fewer tiles of each type; one as wide as the device's longer side may have far
    // more than the design needs.
    const int least =
        std::max({std::min(parameters.width, parameters.height), DEV_FLOORPLAN::MIN_WIDTH, DEV_FLOORPLAN::MIN_HEIGHT});
    for (int side = least;; ++side) {
        parameters.width = parameters.height = side;
        try {
            dev_check_parameters(parameters);
        } catch (const USER_ERROR&) {
            return std::nullopt;
        }
        const std::array<int64_t, TILE_TYPES> tiles = DEV_FLOORPLAN(side, side).count_tiles();
        const auto has_room = [&](const DEV_TILE_NEED& need) {
            int64_t available = 0;
            for (const TILE_TYPE type : need.types)
                available += tiles[static_cast<size_t>(type)];
            return need.count <= available;
        };
        if (std::ranges::all_of(needs, has_room))
            return side;
    }
}
