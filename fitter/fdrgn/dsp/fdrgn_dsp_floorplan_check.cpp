#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan_check.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan.h"
#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "fitter/fdrgn/messages.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"

#include <algorithm>
#include <set>

namespace {

using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;

constexpr int DEFAULT_NAMES_TO_LIST = 10;

/// A location counts for the chain and the region of its first atom.
struct USAGE {
    struct CHAIN {
        int length = 0;
        std::set<size_t> regions;
    };

    int locations = 0;
    double blocks = 0;
    std::vector<CHAIN> chains;
    std::vector<int> locations_by_region;
};

USAGE measure(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    USAGE usage;
    usage.chains.resize(floorplan.num_chains());
    usage.locations_by_region.resize(floorplan.regions().size());
    for (const FDRGN_MAC_MERGE_DSP_CELL& cell : floorplan.cells()) {
        if (!cell.first)
            continue;
        ++usage.locations;
        for (const MAC_INFO* mac : {cell.first, cell.second})
            usage.blocks += mac ? FDRGN_QDSP_MERGE_UTIL_INTERFACE::get_dsp_usage_of_atom(mac->atom) : 0;

        const MAC_INFO& mac = *cell.first;
        if (mac.crg_id)
            ++usage.locations_by_region[*mac.crg_id];
        if (mac.chain_id)
            ++usage.chains[*mac.chain_id].length;
        if (mac.chain_id && mac.crg_id)
            usage.chains[*mac.chain_id].regions.insert(*mac.crg_id);
    }
    return usage;
}

void post_with_names(MSG_POST message, const FDRGN_DSP_FLOORPLAN& floorplan, auto is_listed)
{
    const int limit = std::max(0, cfg_get_int_value("fdrgn_max_dsps_to_list_in_errors", DEFAULT_NAMES_TO_LIST));
    int count = 0;
    for (const MAC_INFO* mac : floorplan.macs())
        if (is_listed(mac) && ++count <= limit)
            message.add_msg(fdrgn_msg_fsv_atom_name(mac->name()));
    if (count > limit)
        message.add_msg(fdrgn_msg_fsv_atom_names_omitted(count - limit));
    post_message_and_free(message);
}

MSG_POST with_locations(MSG_POST message, const FDRGN_DSP_REGION& region, std::string_view label_format)
{
    MSG_GEN_LOC_NODE_LIST locations{stl_sprintf(label_format, region.name), {}};
    for (const BBOX& box : region.boxes)
        locations.areas.push_back({box.x_min, box.y_min, box.x_max, box.y_max});
    message.add_locations(std::move(locations));
    message.add_msg(fdrgn_msg_fsv_locate_dsp_blocks_in_crg(region.name));
    return message;
}

bool check_chain(const FDRGN_DSP_FLOORPLAN& floorplan, int id, const USAGE::CHAIN& chain)
{
    const auto post = [&](MSG_POST message) {
        post_with_names(std::move(message), floorplan, [id](const MAC_INFO* mac) { return mac->chain_id == id; });
    };
    if (const int longest = floorplan.device().get_longest_chain(); chain.length > longest) {
        post(fdrgn_msg_fsv_mac_chain_length_too_long(chain.length, longest));
        return false;
    }
    if (chain.regions.size() > 1)
        post(fdrgn_msg_fsv_mac_chain_spans_multiple_crg(chain.length));
    if (chain.regions.size() != 1)
        return true;

    const FDRGN_DSP_REGION& region = floorplan.regions()[*chain.regions.begin()];
    const int longest = floorplan.device().get_crg_dsp_capacity(region.boxes).longest_run;
    if (chain.length > longest)
        post(with_locations(fdrgn_msg_fsv_mac_chain_too_long_for_crg(chain.length, region.name, longest), region,
                            R"(DSP locations in Corral region "%s")"));
    return chain.length <= longest;
}

bool check_device_capacity(const FDRGN_DSP_DEVICE& device, const USAGE& usage)
{
    if (usage.locations <= device.num_dsp_locations && usage.blocks <= device.num_virtual_dsps)
        return true;
    fdrgn_debug_print("Error: design uses too many MAC blocks (even after merging): %d of %d", usage.locations,
                      device.num_virtual_dsps);
    post_message_and_free(fdrgn_msg_fsv_mac_too_many_mac_blocks(usage.locations, device.num_virtual_dsps));
    return false;
}

bool check_region_capacity(const FDRGN_DSP_FLOORPLAN& floorplan, size_t id, int used)
{
    const FDRGN_DSP_REGION& region = floorplan.regions()[id];
    const int capacity = floorplan.device().get_crg_dsp_capacity(region.boxes).locations;
    if (used > capacity)
        post_with_names(with_locations(fdrgn_msg_fsv_mac_too_many_dsps_in_crg(used, region.name, capacity), region,
                                       R"(DSP locations in CRG "%s")"),
                        floorplan, [id](const MAC_INFO* mac) { return mac->crg_id == id; });
    return used <= capacity;
}

} // namespace

bool fdrgn_check_floorplan(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    const USAGE usage = measure(floorplan);
    bool ok = true;
    for (int chain = 0; ok && chain < floorplan.num_chains(); ++chain)
        ok = check_chain(floorplan, chain, usage.chains[chain]);
    ok = check_device_capacity(floorplan.device(), usage) && ok;
    for (size_t region = 0; ok && region < floorplan.regions().size(); ++region)
        ok = check_region_capacity(floorplan, region, usage.locations_by_region[region]);
    return ok;
}

void fdrgn_print_user_nofit_message(const FDRGN_DSP_FLOORPLAN& floorplan)
{
    const auto is_unplaced = [](const MAC_INFO* mac) { return !mac->has_been_placed; };
    const auto num_unplaced_macs =
        static_cast<int>(std::count_if(floorplan.macs().begin(), floorplan.macs().end(), is_unplaced));
    MSG_ASSERT(num_unplaced_macs > 0);
    post_with_names(fdrgn_msg_fsv_mac_could_not_place_macs(num_unplaced_macs), floorplan, is_unplaced);
}
