#include "platform/engines/rtm/dedicated_sites.h"

#include "platform/device/dev_device.h"
#include "platform/engines/router/register_sites.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_set>

namespace {

using NEIGHBOURS = std::span<const GID> (DYGR_ROUTE_INFO::*)(GID) const;

/// The sites next to the first element, breadth first, that has any.
std::vector<GID> find_nearest_sites(GID pin, NEIGHBOURS neighbours_of)
{
    const DYGR_ROUTE_INFO& graph = CDB_CHIP_DB_ENTRY::get()->get_routing().get_dygr_route_info();
    std::vector<GID> sites;
    if (!CDB_CHIP_DB_ENTRY::get()->get_device().has_fabric_registers())
        return sites;
    std::vector<GID> reached{pin};
    std::unordered_set<GID> seen{pin};
    for (size_t next = 0; next < reached.size() && sites.empty(); ++next)
        for (const GID element : (graph.*neighbours_of)(reached[next]))
            if (seen.insert(element).second)
                (graph.get_element(element).is_hipi_site() ? sites : reached).push_back(element);
    return sites;
}

bool place_on(CDB_ATOM_NODE* reg, GID site)
{
    if (!route_site_suits(*CDB_CHIP_DB_ENTRY::get(), reg, site))
        return false;
    reg->set_location_index(site);
    return true;
}

} // namespace

bool rtm_place_before_pin(CDB_ATOM_NODE* reg, GID input_pin)
{
    const std::vector<GID> sites = find_nearest_sites(input_pin, &DYGR_ROUTE_INFO::fanin_gids);
    return !sites.empty() && place_on(reg, sites.front());
}

bool rtm_place_behind_pin(CDB_ATOM_NODE* reg, GID output_pin)
{
    // A long wire may lead far from where the signal is wanted.
    const CDB_RE_ROUTING& routing = CDB_CHIP_DB_ENTRY::get()->get_routing();
    std::vector<GID> sites = find_nearest_sites(output_pin, &DYGR_ROUTE_INFO::fanout_gids);
    std::ranges::stable_sort(sites, {},
                             [&](GID site) { return routing.get_dygr_route_info().get_element(site).get_length(); });
    return std::ranges::any_of(sites, [&](GID site) { return !routing.is_used(site) && place_on(reg, site); });
}
