#include "fitter/fitx/router/fitx_fanout_table.h"

#include "platform/device/dygr_route_info.h"

namespace {

XY tile_of(const DYGR_ROUTE_INFO& graph, GID gid)
{
    return graph.get_element(gid).get_xy();
}

/// Those with an edge that leaves their tile, and all that lead to one.
std::vector<bool> leaves_its_tile(const DYGR_ROUTE_INFO& graph)
{
    std::vector<bool> leaves(graph.size());
    std::vector<uint32_t> pending;
    for (uint32_t element = 0; element < graph.size(); ++element) {
        const XY tile = tile_of(graph, routing_gid(element));
        for (const GID next : graph.fanout_gids(routing_gid(element))) {
            if (tile_of(graph, next) != tile) {
                leaves[element] = true;
                pending.push_back(element);
                break;
            }
        }
    }
    while (!pending.empty()) {
        const uint32_t element = pending.back();
        pending.pop_back();
        for (const GID previous : graph.fanin_gids(routing_gid(element))) {
            if (!leaves[index_of(previous)]) {
                leaves[index_of(previous)] = true;
                pending.push_back(index_of(previous));
            }
        }
    }
    return leaves;
}

} // namespace

FITX_FANOUT_TABLE::FITX_FANOUT_TABLE(const DYGR_ROUTE_INFO& graph) : m_is_bound(leaves_its_tile(graph))
{
    m_is_bound.flip();
    m_offsets.reserve(graph.size() + 1);
    m_offsets.push_back(0);
    for (uint32_t element = 0; element < graph.size(); ++element) {
        for (const GID next : graph.fanout_gids(routing_gid(element)))
            if (!m_is_bound[index_of(next)])
                m_unbound.push_back(index_of(next));
        m_offsets.push_back(static_cast<uint32_t>(m_unbound.size()));
    }
}
