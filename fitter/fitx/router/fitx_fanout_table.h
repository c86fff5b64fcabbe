#pragma once

#include <cstdint>
#include <span>
#include <vector>

class DYGR_ROUTE_INFO;

/// What each routing element can reach, for a search that queues only what leads to its sink. A wire names the input
/// side of every block that it passes, and from there no other tile is reached: such an element is bound to its tile,
/// and leads to no sink of another one. The graph's edges decide it, not the kinds of the elements.
class FITX_FANOUT_TABLE {
public:
    explicit FITX_FANOUT_TABLE(const DYGR_ROUTE_INFO& graph);

    /// Every path from it stays in its tile.
    bool is_bound(uint32_t element) const { return m_is_bound[element]; }
    /// The neighbours that are not bound, in the order of the graph.
    std::span<const uint32_t> unbound_fanout(uint32_t element) const
    {
        return {m_unbound.data() + m_offsets[element], m_unbound.data() + m_offsets[element + 1]};
    }

private:
    std::vector<bool> m_is_bound;
    std::vector<uint32_t> m_offsets;
    std::vector<uint32_t> m_unbound;
};
