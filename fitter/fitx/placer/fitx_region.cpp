#include "fitter/fitx/placer/fitx_region.h"

#include "platform/core/box_list.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/assignments.h"
#include "platform/project/location_assignments.h"

#include <algorithm>

namespace {

const HDB_OPTION* nearest_option(PROJECT_OPTION option, const CDB_ATOM_NODE* atom)
{
    return HDB_OPTION::get_inherited_option(option, atom->get_instance_name());
}

std::optional<XY> assigned_tile(const CDB_ATOM_NODE* atom)
{
    const HDB_OPTION* assignment = nearest_option(PROJECT_OPTION::LOCATION, atom);
    const auto location = assignment ? DEV_LOCATION::parse(assignment->get_string_value()) : std::nullopt;
    return location && !location->z ? std::optional(location->tile) : std::nullopt;
}

} // namespace

bool fitx_point_in_any_box(const FITX_REGION& region, XY tile)
{
    return std::ranges::any_of(region, [tile](const BBOX& box) { return box.contains(tile); });
}

FITX_REGION fitx_intersect_box_lists(const FITX_REGION& first, const FITX_REGION& second)
{
    return gen_intersect_box_lists(first, second);
}

int64_t fitx_box_list_area(const FITX_REGION& region)
{
    int64_t area = 0;
    for (const BBOX& box : region)
        area += (int64_t{box.x_max} - box.x_min + 1) * (int64_t{box.y_max} - box.y_min + 1);
    return area;
}

FITX_REGION fitx_get_atom_region(const CDB_ATOM_NODE* atom)
{
    const HDB_OPTION* assignment = nearest_option(PROJECT_OPTION::REGION, atom);
    const FITX_REGION region =
        assignment ? qhd_parse_region(assignment->get_string_value()).value() : FITX_REGION{FITX_DEFAULT_BOX};
    const std::optional<XY> tile = assigned_tile(atom);
    return fitx_intersect_box_lists(region, {tile ? BBOX::at(*tile) : FITX_DEFAULT_BOX});
}

std::optional<FITX_REGION> fitx_get_cluster_region(const FITX_CLUSTER& cluster)
{
    FITX_REGION common{FITX_DEFAULT_BOX};
    for (const auto& [z, atom] : cluster) {
        // Overlapping boxes multiply at each step, so repeats must go: a cluster has up to forty atoms.
        common = fitx_intersect_box_lists(common, fitx_get_atom_region(atom));
        std::ranges::sort(common);
        common.erase(std::unique(common.begin(), common.end()), common.end());
    }
    return common.empty() ? std::nullopt : std::optional(common);
}

FITX_REGION_MAP::FITX_REGION_MAP(const CDB_ATOM_NETLIST& netlist) : m_numbers(index_of(CDB_ATOM_NODE::get_next_id()))
{
    std::map<FITX_REGION, size_t> numbers;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const auto [entry, is_new] = numbers.emplace(fitx_get_atom_region(atom), m_regions.size());
        if (is_new)
            m_regions.push_back(entry->first);
        m_numbers[index_of(atom->get_id())] = entry->second;
    }
}

size_t FITX_REGION_MAP::number_of(const CDB_ATOM_NODE* atom) const
{
    return m_numbers[index_of(atom->get_id())];
}
