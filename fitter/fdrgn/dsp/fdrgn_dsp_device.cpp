#include "fitter/fdrgn/dsp/fdrgn_dsp_device.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/box_list.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/project/assignments.h"

#include <algorithm>

namespace {

int count_virtual_dsps(const DEV_DEVICE& device, int num_dsp_locations)
{
    const std::optional<int> count =
        device.get_int_data(DEVICE_ELEMENT::VIRTUAL_DSP, ELEMENT_INT_DATA::AVAILABLE_COUNT);
    const std::optional<int> fallback =
        device.get_int_data(DEVICE_ELEMENT::VIRTUAL_DSP, ELEMENT_INT_DATA::FALLBACK_COUNT);
    if (!count || *count >= 1 || !fallback)
        return count.value_or(num_dsp_locations);
    fdrgn_debug_print("virtual dsp avail=%d", *fallback);
    return *fallback;
}

int limit_dsp_locations(int available)
{
    const int limit = cfg_get_int_value("fdrgn_max_dsp_locations_to_use", -1);
    if (limit < 0 || limit >= available)
        return available;
    fdrgn_debug_print("FDRGN_MAC_MERGE: Limiting number of DSP locations available to %d, instead of default %d", limit,
                      available);
    return limit;
}

int height_of_block_at(const DYGR_PLACE_INFO& blocks, XY tile)
{
    int height = 1;
    while (blocks.get_top_level_gid(XY{tile.x, tile.y + height}) == blocks.get_top_level_gid(tile))
        ++height;
    return height;
}

/// Makes `run` take in a box that lies right above or below it.
bool join(BBOX& run, const BBOX& box)
{
    if (box.x_min != run.x_min || (box.y_min != run.y_max + 1 && box.y_max != run.y_min - 1))
        return false;
    run.extend({box.x_min, box.y_min});
    run.extend({box.x_max, box.y_max});
    return true;
}

std::vector<BBOX> collect_box_intersections(const std::vector<BBOX>& first, const std::vector<BBOX>& second)
{
    return gen_intersect_box_lists(first, second);
}

} // namespace

FDRGN_DSP_DEVICE FDRGN_DSP_DEVICE::describe(const DEV_DEVICE& device)
{
    const DYGR_PLACE_INFO& blocks = device.get_place_info();
    const int available = device.get_int_data(DEVICE_ELEMENT::DSP, ELEMENT_INT_DATA::AVAILABLE_COUNT).value_or(0);

    FDRGN_DSP_DEVICE dsps;
    dsps.num_cols = blocks.get_width();
    dsps.num_rows = blocks.get_height();
    dsps.num_virtual_dsps = count_virtual_dsps(device, available);
    dsps.num_dsp_locations = limit_dsp_locations(available);
    for (const GID location : blocks.get_locations(DEVICE_ELEMENT::DSP))
        dsps.locations.push_back(blocks.get_block(location)->get_xy());
    std::sort(dsps.locations.begin(), dsps.locations.end());
    if (!dsps.locations.empty())
        dsps.dsp_block_height = height_of_block_at(blocks, dsps.locations.front());
    if (!cfg_is_on("vpr_sv_allow_qdsps_to_cross_address_register_row"))
        dsps.address_register_row = device.get_int_data(DEVICE_ELEMENT::DSP, ELEMENT_INT_DATA::ADDRESS_REGISTER_ROW);
    return dsps;
}

int FDRGN_DSP_DEVICE::get_longest_chain() const
{
    const int rows =
        address_register_row ? std::max(*address_register_row - 1, num_rows - *address_register_row - 2) : num_rows;
    return rows / dsp_block_height;
}

std::vector<BBOX> FDRGN_DSP_DEVICE::get_crg_dsp_boxes(const std::vector<BBOX>& area) const
{
    std::vector<BBOX> columns;
    for (const XY tile : locations) {
        const BBOX block{tile.x, tile.y, tile.x, tile.y + dsp_block_height - 1};
        if (columns.empty() || !join(columns.back(), block))
            columns.push_back(block);
    }

    std::vector<BBOX> boxes = collect_box_intersections(columns, area);
    for (auto run = boxes.begin(); run != boxes.end(); ++run)
        for (auto later = run + 1; later != boxes.end();)
            later = join(*run, *later) ? boxes.erase(later) : later + 1;
    return boxes;
}

FDRGN_DSP_CAPACITY FDRGN_DSP_DEVICE::get_crg_dsp_capacity(const std::vector<BBOX>& boxes) const
{
    FDRGN_DSP_CAPACITY capacity;
    for (const BBOX& box : boxes) {
        MSG_ASSERT_TEXT(box.x_min == box.x_max, "bbox.get_width(0) == 1");
        const auto blocks_in = [&](int rows) {
            return std::max(0, (dsp_block_height - box.y_min % dsp_block_height + rows - 1) / dsp_block_height);
        };
        const int blocks = blocks_in(box.y_max - box.y_min + 1);
        int run = blocks;
        if (address_register_row && box.contains({box.x_min, *address_register_row}))
            run = std::max(blocks_in(*address_register_row - box.y_min),
                           blocks_in(box.y_max - *address_register_row - 1));
        capacity.locations += blocks;
        capacity.longest_run = std::max(capacity.longest_run, run);
    }
    return capacity;
}

bool fdrgn_packs_dsps_for_density()
{
    const HDB_OPTION* mode = HDB_OPTION::get_option(PROJECT_OPTION::DSP_MERGE_MODE);
    return (mode && mode->get_enum_value() == OPTION_VALUE::PACK_FOR_DENSITY) ||
           cfg_is_on("fdrgn_mac_merge_for_density");
}
