#include "fitter/fdrgn/preservation/routing_networks.h"

#include "platform/device/dygr_route_info.h"
#include "platform/routing/cdb_re_routing.h"

#include <algorithm>

namespace {

ROUTING_NETWORK network_type_of(const DYGR_ROUTE_ELEMENT& element)
{
    if (element.is_clock_network())
        return ROUTING_NETWORK::CRF;
    return element.get_length() > 0 ? ROUTING_NETWORK::FCD : ROUTING_NETWORK::BLC;
}

std::vector<RECORD_ID> elements_of(const CDB_RE_ROUTING& routing)
{
    std::vector<RECORD_ID> elements;
    for (RECORD_ID root : routing.roots())
        std::ranges::copy_if(routing.subtree(root), std::back_inserter(elements),
                             [&](RECORD_ID id) { return routing.is_element(id); });
    return elements;
}

} // namespace

BBIC_NETWORK bbic_network_of(const CDB_RE_ROUTING& routing, ROUTING_NETWORK type)
{
    BBIC_NETWORK network;
    for (RECORD_ID id : elements_of(routing))
        if (network_type_of(routing.get_dygr_route_info().get_element(routing.get_gid(id))) == type)
            network.emplace_back(routing.get_gid(id), routing.get_gid(routing.get_parent(id)));
    std::ranges::sort(network);
    return network;
}

std::unordered_set<GID> bbic_used_gids(const CDB_RE_ROUTING& routing)
{
    std::unordered_set<GID> gids;
    for (RECORD_ID id : elements_of(routing))
        gids.insert(routing.get_gid(id));
    return gids;
}
