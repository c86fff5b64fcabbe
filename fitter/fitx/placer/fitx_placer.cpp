#include "fitter/fitx/placer/fitx_placer.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/placer/fitx_cluster_callbacks.h"
#include "fitter/fitx/placer/fitx_cluster_placement.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/stop_request.h"
#include "platform/device/dev_parameters.h"
#include "platform/device/generator/floorplan.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/block_legality.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <span>
#include <unordered_set>
#include <utility>

namespace {

constexpr FITX_BLOCK_TYPE PLAIN_LAB{DEVICE_ELEMENT::LAB, ATOM_MODE::ALE_FF};
constexpr FITX_BLOCK_TYPE MEMORY_LAB{DEVICE_ELEMENT::LAB, ATOM_MODE::MLAB};
constexpr FITX_BLOCK_TYPE RAM_BLOCK{DEVICE_ELEMENT::RAM_BLOCK, ATOM_MODE::DEFAULT_IMPL};
constexpr FITX_BLOCK_TYPE DSP_BLOCK{DEVICE_ELEMENT::DSP, ATOM_MODE::DEFAULT_IMPL};

constexpr size_t CHAIN_CLUSTER_LIMIT = 20;
constexpr size_t MEMORY_CLUSTER_LIMIT = 100;

struct CLUSTER_PASS {
    FITX_ATOM_PREDICATE takes_part;
    FITX_CLUSTER_EXTENDER extend;
    FITX_CLUSTER_SCORER score;
    size_t limit;
    FITX_BLOCK_TYPE blocks;
    FITX_LOCATION_CHOOSER choose;
};

std::vector<CLUSTER_PASS> cluster_passes(const CDB_ATOM_NETLIST& netlist, const FITCC_DEVICE& device, size_t limit)
{
    const auto fits = [&](DEVICE_ELEMENT kind) { return fitx_make_element_predicate(kind, device); };
    const auto score_by_region = [regions = FITX_REGION_MAP(netlist)](const FITX_CLUSTER& cluster,
                                                                      const FITX_POOL& pool) {
        return fitx_score_lab_cluster(cluster, pool, regions);
    };
    const int width = device.get_dev_device().get_place_info().get_width();
    const int height = device.get_dev_device().get_place_info().get_height();
    return {
        {fitx_is_in_a2c_cluster, fitx_extend_a2c_cluster, fitx_score_a2c_cluster, CHAIN_CLUSTER_LIMIT, PLAIN_LAB,
         fitx_choose_random_location},
        {fitx_exclude_virtual_ios(fits(DEVICE_ELEMENT::LAB)), fitx_extend_lab_cluster, score_by_region, limit,
         PLAIN_LAB, fitx_choose_random_location},
        {fits(DEVICE_ELEMENT::MLAB_CELL), fitx_extend_ram_cluster, fitx_score_ram_cluster, MEMORY_CLUSTER_LIMIT,
         MEMORY_LAB, fitx_choose_first_location},
        {fits(DEVICE_ELEMENT::RAM_SLICE), fitx_extend_ram_block_cluster, fitx_score_ram_cluster, MEMORY_CLUSTER_LIMIT,
         RAM_BLOCK, fitx_choose_first_location},
        {fits(DEVICE_ELEMENT::DSP), fitx_extend_single_atom, fitx_score_uniform, 1, DSP_BLOCK,
         fitx_choose_first_location},
        {fits(DEVICE_ELEMENT::LAB), fitx_extend_single_atom, fitx_score_uniform, 1, PLAIN_LAB,
         fitx_choose_ring_location({width / 2, height / 2}, std::min(width, height) / 2)},
    };
}

/// The blocks of one type that a design needs, and that the device has.
struct BLOCK_NEED {
    std::string_view name;
    FITX_BLOCK_TYPE type;
    TILE_TYPE tile;
    int64_t needed = 0;
    int64_t available = 0;
};

bool is_of_type(GID block, FITX_BLOCK_TYPE type, const DYGR_PLACE_INFO& places)
{
    return places.get_block(block)->implementation == type.implementation;
}

/// The smallest square device of the family with room for every need, and for the design's ring, if any.
std::optional<int> side_with_room(const std::vector<BLOCK_NEED>& needs, const CDB_ATOM_NETLIST& netlist,
                                  const DEV_DEVICE& device)
{
    std::vector<DEV_TILE_NEED> tiles = dev_periphery_needs(place_estimate_demand(netlist));
    for (const BLOCK_NEED& need : needs)
        tiles.push_back({{need.tile}, need.needed});
    return dev_square_side_with_room(device.get_parameters(), tiles);
}

/// Tells what a design needs of the device whose free blocks of a type are too few for a pass: the blocks in use, and
/// the clusters of this pass and of those after it.
void post_block_needs(std::span<const CLUSTER_PASS> passes, const std::vector<FITX_CLUSTER>& clusters,
                      const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    std::vector<BLOCK_NEED> needs = {{"plain LABs", PLAIN_LAB, TILE_TYPE::LAB},
                                     {"LUT-RAM LABs", MEMORY_LAB, TILE_TYPE::MLAB},
                                     {"RAM blocks", RAM_BLOCK, TILE_TYPE::RAM},
                                     {"DSP blocks", DSP_BLOCK, TILE_TYPE::DSP}};
    const auto need_of = [&](FITX_BLOCK_TYPE type) -> BLOCK_NEED& {
        return *std::ranges::find_if(needs, [&](const BLOCK_NEED& need) {
            return need.type.kind == type.kind && need.type.implementation == type.implementation;
        });
    };
    const DYGR_PLACE_INFO& places = device.get_place_info();
    const FITX_OCCUPIED_SET occupied = fitx_collect_occupied_place_gids(netlist, device);
    for (BLOCK_NEED& need : needs) {
        for (const GID block : places.get_locations(need.type.kind)) {
            if (is_of_type(block, need.type, places)) {
                ++need.available;
                need.needed += occupied.contains(block) ? 1 : 0;
            }
        }
    }

    std::unordered_set<const CDB_ATOM_NODE*> taken;
    const auto count = [&](const CLUSTER_PASS& pass, const std::vector<FITX_CLUSTER>& found) {
        need_of(pass.blocks).needed += static_cast<int64_t>(found.size());
        for (const FITX_CLUSTER& cluster : found)
            for (const auto& [z, atom] : cluster)
                taken.insert(atom);
    };
    count(passes.front(), clusters);
    try {
        for (const CLUSTER_PASS& pass : passes.subspan(1)) {
            const auto takes_part = [&](const CDB_ATOM_NODE* atom) {
                return !taken.contains(atom) && pass.takes_part(atom);
            };
            count(pass, fitx_cluster_unplaced_atoms(netlist, takes_part, pass.extend, pass.score, pass.limit));
        }
    } catch (const USER_ERROR&) {
        return; // A later pass would fail by itself, and no count is sure.
    }

    std::vector<std::string> figures;
    for (const BLOCK_NEED& need : needs)
        if (need.needed > 0 || &need == &need_of(passes.front().blocks))
            figures.push_back(fmt::format("{} {} of {}", need.name, need.needed, need.available));
    const std::optional<int> side = side_with_room(needs, netlist, device);
    msg_info("The design needs more blocks than the device has: {}. {}", fmt::format("{}", fmt::join(figures, ", ")),
             side ? fmt::format("project_new -size {0}x{0} gives a device with room for it", *side)
                  : std::string("No device of the family has room for it"));
}

/// `passes` holds this pass and those after it.
void run_pass(std::span<const CLUSTER_PASS> passes, const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    const CLUSTER_PASS& pass = passes.front();
    // Clustering sets the widths of memories, which a pass that fails must take back.
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID start = CDB_JOURNAL::get().get_checkpoint();
    SCOPE_GUARD rollback([start] { CDB_JOURNAL::get().restore(start); });

    const std::vector<FITX_CLUSTER> clusters =
        fitx_cluster_unplaced_atoms(netlist, pass.takes_part, pass.extend, pass.score, pass.limit);
    const FITX_OCCUPIED_SET occupied = fitx_collect_occupied_place_gids(netlist, device);
    const DYGR_PLACE_INFO& places = device.get_place_info();
    const auto is_free = [&](GID block) { return !occupied.contains(block) && is_of_type(block, pass.blocks, places); };
    if (std::cmp_greater(clusters.size(), std::ranges::count_if(places.get_locations(pass.blocks.kind), is_free)))
        post_block_needs(passes, clusters, netlist, device);
    fitx_commit_cluster_placement(fitx_place_clusters(clusters, pass.choose, occupied, pass.blocks, places), places);
    rollback.dismiss();
}

using NODE_PLACEMENT = std::map<GID, CDB_ATOM_NODE*>;

/// Gives each remaining atom the first free site of its kind. When there is none it stays unplaced, for the host's
/// commit to refuse.
NODE_PLACEMENT place_nodes(const CDB_ATOM_NETLIST& netlist, const FITCC_DEVICE& device)
{
    const DEV_DEVICE& die = device.get_dev_device();
    FITX_OCCUPIED_SET occupied = fitx_collect_occupied_locations(netlist, die);
    NODE_PLACEMENT placement;
    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (atom->is_port())
            continue;
        if (fitx_has_location(atom, die)) {
            fitx_trace("node already is placed %s (%d)", atom->get_string_hpath(), atom->get_id());
            continue;
        }
        const DEVICE_ELEMENT kind = fitx_first_available_element(atom, device);
        if (kind == DEVICE_ELEMENT::NONE)
            fitx_fail("Could not find a dev element for node %s (%d) with more than 0 locations",
                      atom->get_string_hpath(), atom->get_id());
        const std::span<const GID> sites = die.get_place_info().get_locations(kind);
        const auto site = std::find_if(sites.begin(), sites.end(), [&](GID gid) { return !occupied.contains(gid); });
        if (site != sites.end()) {
            placement[*site] = atom;
            occupied.insert(*site);
        }
    }
    return placement;
}

void commit_node_placement(const NODE_PLACEMENT& placement, const DEV_DEVICE& device)
{
    for (const auto& [gid, atom] : placement)
        fitx_place_atom_at(atom, {gid, device.get_element_enum(gid)});
}

} // namespace

void fitx_place_unplaced_atoms(const CDB_ATOM_NETLIST& netlist, const FITCC_DEVICE& device, size_t limit)
{
    const GEN_PROFILE_SCOPE scope("FITX", "FIX::place_unplaced_auto");
    fitx_check_chains_placed_whole_or_not(netlist);
    // Stopped between its passes, it takes back those before; a pass that fails keeps them.
    CDB_JOURNAL::ROLLBACK rollback;
    const std::vector<CLUSTER_PASS> passes = cluster_passes(netlist, device, limit);
    for (size_t pass = 0; pass < passes.size(); ++pass) {
        gen_stop_if_asked();
        try {
            run_pass(std::span(passes).subspan(pass), netlist, device.get_dev_device());
        } catch (...) {
            rollback.dismiss();
            throw;
        }
    }
    gen_stop_if_asked();
    rollback.dismiss();
    commit_node_placement(place_nodes(netlist, device), device.get_dev_device());
}
