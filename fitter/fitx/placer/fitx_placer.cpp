#include "fitter/fitx/placer/fitx_placer.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/placer/fitx_cluster_callbacks.h"
#include "fitter/fitx/placer/fitx_cluster_placement.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/netlist/cdb_journal.h"

#include <algorithm>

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

void run_pass(const CLUSTER_PASS& pass, const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    // Clustering sets the widths of memories, which a pass that fails must take back.
    const CDB_JOURNAL::SESSION session;
    const CHECKPOINT_ID start = CDB_JOURNAL::get().get_checkpoint();
    SCOPE_GUARD rollback([start] { CDB_JOURNAL::get().restore(start); });

    const std::vector<FITX_CLUSTER> clusters =
        fitx_cluster_unplaced_atoms(netlist, pass.takes_part, pass.extend, pass.score, pass.limit);
    const FITX_OCCUPIED_SET occupied = fitx_collect_occupied_place_gids(netlist, device);
    const DYGR_PLACE_INFO& places = device.get_place_info();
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
    for (const CLUSTER_PASS& pass : cluster_passes(netlist, device, limit))
        run_pass(pass, netlist, device.get_dev_device());
    commit_node_placement(place_nodes(netlist, device), device.get_dev_device());
}
