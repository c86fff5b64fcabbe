#include "fitter/fitx/placer/fitx_cluster_placement.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/placer/fitx_region.h"
#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

struct BOUND_CLUSTER {
    const FITX_CLUSTER* atoms;
    FITX_REGION region;
};

std::vector<BOUND_CLUSTER> order_by_region_area(const std::vector<FITX_CLUSTER>& clusters)
{
    std::vector<BOUND_CLUSTER> ordered;
    for (const FITX_CLUSTER& cluster : clusters) {
        std::optional<FITX_REGION> region = fitx_get_cluster_region(cluster);
        if (!region)
            fitx_fail("Could not get region for cluster");
        ordered.push_back({&cluster, std::move(*region)});
    }
    std::ranges::stable_sort(ordered, {},
                             [](const BOUND_CLUSTER& cluster) { return fitx_box_list_area(cluster.region); });
    return ordered;
}

std::vector<GID> free_blocks(FITX_BLOCK_TYPE type, const FITX_OCCUPIED_SET& occupied, const DYGR_PLACE_INFO& places)
{
    std::vector<GID> blocks;
    for (const GID gid : places.get_locations(type.kind))
        if (!occupied.contains(gid) && places.get_block(gid)->implementation == type.implementation)
            blocks.push_back(gid);
    return blocks;
}

void print_cluster(const FITX_CLUSTER& cluster, FITX_BLOCK_TYPE type)
{
    fitx_trace("CLUSTER DEV TYPE: %s", enum_name(type.kind));
    fitx_trace("\tphys_impl: %s", enum_name(type.implementation));
    for (const auto& [z, atom] : cluster)
        fitx_trace("sublocation : %d, atom : %s (%d)", z, atom->get_string_hpath(), atom->get_id());
}

} // namespace

FITX_CLUSTER_PLACEMENT fitx_place_clusters(const std::vector<FITX_CLUSTER>& clusters,
                                           const FITX_LOCATION_CHOOSER& choose, const FITX_OCCUPIED_SET& occupied,
                                           FITX_BLOCK_TYPE type, const DYGR_PLACE_INFO& places)
{
    FITX_CLUSTER_PLACEMENT placement;
    std::vector<GID> blocks = free_blocks(type, occupied, places);
    for (const BOUND_CLUSTER& cluster : order_by_region_area(clusters)) {
        std::vector<GID> candidates = blocks;
        std::erase_if(candidates,
                      [&](GID gid) { return !fitx_point_in_any_box(cluster.region, places.get_block(gid)->get_xy()); });
        const std::optional<GID> chosen = choose(candidates, places);
        if (!chosen) {
            print_cluster(*cluster.atoms, type);
            fitx_fail(
                "Could not place cluster. No location found that was not occupied or satisfied region constraints");
        }
        placement[*chosen] = *cluster.atoms;
        std::erase(blocks, *chosen);
    }
    return placement;
}

void fitx_commit_cluster_placement(const FITX_CLUSTER_PLACEMENT& placement, const DYGR_PLACE_INFO& places)
{
    for (const auto& [gid, cluster] : placement) {
        const XY tile = places.get_block(gid)->get_xy();
        for (const auto& [z, atom] : cluster) {
            const GID place_gid = places.get_gid(DEVICE_ELEMENT::NONE, tile.x, tile.y, z);
            MSG_ASSERT_TEXT(place_gid != GID::NONE, "place_gid != DEV_ILLEGAL_GLOBAL_ID");
            fitx_place_atom_at(atom, {place_gid, places.get_block(place_gid)->kind});
        }
    }
}
