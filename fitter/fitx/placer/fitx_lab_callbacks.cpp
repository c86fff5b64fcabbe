#include "fitter/fitx/failure.h"
#include "fitter/fitx/placer/fitx_cluster_callbacks.h"
#include "fitter/fitx/placer/fitx_location.h"
#include "fitter/fitx/stage/fitx_util.h"
#include "fitter/fitx/stage/fitx_virtual_io.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/placement/lblk_lab.h"

#include <algorithm>

namespace {

/// Above every sub-location of a LAB.
constexpr double A2C_TOP_SCORE = 100;

const A2C_INTERFACE& a2c()
{
    const A2C_INTERFACE* mapping = A2C_INTERFACE::get_or_create_instance();
    if (!mapping)
        fitx_fail("No design is loaded: fitx_load_stage loads one before automatic placement");
    return *mapping;
}

std::optional<size_t> find_a2c_cluster(const FITX_POOL& atoms)
{
    for (const CDB_ATOM_NODE* atom : atoms)
        if (const std::optional<A2C_INTERFACE::ENTRY> entry = a2c().find(atom))
            return entry->cluster;
    return std::nullopt;
}

/// `additions` together with the cluster's atoms on their places, if that is a legal LAB.
std::optional<FITX_CLUSTER> pack_lab(const FITX_CLUSTER& cluster, LBLK_TX_ON_ATOMS additions)
{
    for (const auto& [z, member] : cluster)
        additions.add_atom(member, z);
    LBLK_LAB lab;
    if (!lab.apply(additions))
        return std::nullopt;
    FITX_CLUSTER packed;
    for (const auto& [atom, z] : lab.get_atoms())
        packed[z] = atom;
    return packed;
}

/// The overlap as a share of the larger region: 1 for equal regions, 0 for disjoint ones.
double score_region_overlap(const FITX_REGION& region, const FITX_REGION& common)
{
    const int64_t overlap = fitx_box_list_area(fitx_intersect_box_lists(region, common));
    const int64_t larger = std::max(fitx_box_list_area(region), fitx_box_list_area(common));
    return static_cast<double>(overlap) / static_cast<double>(larger);
}

/// The kind itself, and the kinds of site that its first block holds.
std::vector<DEVICE_ELEMENT> kinds_served_by(DEVICE_ELEMENT kind, const DYGR_PLACE_INFO& places)
{
    if (places.get_locations(kind).empty())
        return {};
    const GID first = places.get_locations(kind).front();
    std::vector kinds{kind};
    for (int z = 0; z < places.get_block(first)->sub_block_count; ++z)
        kinds.push_back(places.get_block(place_site_of(first, z))->kind);
    return kinds;
}

} // namespace

FITX_ATOM_PREDICATE fitx_make_element_predicate(DEVICE_ELEMENT kind, const FITCC_DEVICE& device)
{
    return
        [&device, served = kinds_served_by(kind, device.get_dev_device().get_place_info())](const CDB_ATOM_NODE* atom) {
            const std::vector<DEVICE_ELEMENT> compatible = device.get_compatible_element_enums(atom);
            return std::ranges::find_first_of(compatible, served) != compatible.end() &&
                   !fitx_has_location(atom, device.get_dev_device());
        };
}

FITX_ATOM_PREDICATE fitx_exclude_virtual_ios(FITX_ATOM_PREDICATE predicate)
{
    return
        [inner = std::move(predicate)](const CDB_ATOM_NODE* atom) { return !fitx_is_virtual_io(atom) && inner(atom); };
}

void fitx_check_chains_placed_whole_or_not(const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const std::optional<A2C_INTERFACE::ENTRY> entry = a2c().find(atom);
        if (!entry || !fitx_has_location(atom, fitx_device()))
            continue;
        for (const PLACED_ATOM& member : a2c().get_cluster_of_atoms(entry->cluster))
            if (!fitx_has_location(member.atom, fitx_device()))
                fitx_fail("%s has a place, but %s of its carry chain has none, and the chain is placed as a whole: "
                          "place the rest of it by hand as well",
                          atom->get_string_hpath(), member.atom->get_string_hpath());
    }
}

bool fitx_is_in_a2c_cluster(const CDB_ATOM_NODE* atom)
{
    const std::optional<A2C_INTERFACE::ENTRY> entry = a2c().find(atom);
    return entry && std::ranges::any_of(a2c().get_cluster_of_atoms(entry->cluster), [](const PLACED_ATOM& member) {
               return !fitx_has_location(member.atom, fitx_device());
           });
}

std::optional<FITX_CLUSTER> fitx_extend_a2c_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom)
{
    const std::optional<A2C_INTERFACE::ENTRY> entry = a2c().find(atom);
    if (!entry)
        return std::nullopt;
    LBLK_TX_ON_ATOMS addition;
    addition.add_atom(atom, entry->z);
    return pack_lab(cluster, addition);
}

FITX_SCORES fitx_score_a2c_cluster(const FITX_CLUSTER& cluster, const FITX_POOL& pool)
{
    const std::optional<size_t> index =
        cluster.empty() ? find_a2c_cluster(pool) : find_a2c_cluster({cluster.begin()->second});
    if (!index)
        return {};
    FITX_SCORES scores;
    for (const auto& [atom, z] : a2c().get_cluster_of_atoms(*index))
        if (std::ranges::binary_search(pool, atom->get_id(), {}, &CDB_ATOM_NODE::get_id))
            scores.push_back({atom, A2C_TOP_SCORE - z});
    return scores;
}

std::optional<FITX_CLUSTER> fitx_extend_lab_cluster(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom)
{
    LBLK_TX_ON_ATOMS addition;
    addition.add_atom(atom);
    return pack_lab(cluster, addition);
}

FITX_SCORES fitx_score_lab_cluster(const FITX_CLUSTER& cluster, const FITX_POOL& pool, const FITX_REGION_MAP& map)
{
    const std::optional<FITX_REGION> common = fitx_get_cluster_region(cluster);
    if (!common)
        fitx_fail("The atoms of a LAB cluster have no region in common: their REGION assignments exclude each other");
    std::vector<double> overlaps;
    for (const FITX_REGION& region : map.regions())
        overlaps.push_back(score_region_overlap(region, *common));

    FITX_SCORES scores;
    scores.reserve(pool.size());
    for (CDB_ATOM_NODE* atom : pool)
        if (const double overlap = overlaps[map.number_of(atom)]; overlap > 0)
            scores.push_back({atom, cluster.empty() ? 1 / overlap : overlap});
    return scores;
}

std::optional<FITX_CLUSTER> fitx_extend_single_atom(const FITX_CLUSTER& cluster, CDB_ATOM_NODE* atom)
{
    return cluster.empty() ? std::optional(FITX_CLUSTER{{0, atom}}) : std::nullopt;
}

FITX_SCORES fitx_score_uniform(const FITX_CLUSTER& /*cluster*/, const FITX_POOL& pool)
{
    FITX_SCORES scores;
    for (CDB_ATOM_NODE* atom : pool)
        scores.push_back({atom, 1});
    return scores;
}
