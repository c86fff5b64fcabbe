#pragma once

#include "fitter/fitx/router/fitx_fanout_table.h"
#include "fitter/fitx/router/fitx_nc_router.h"
#include "fitter/fitx/router/fitx_router_state.h"
#include "platform/device/dygr_route_info.h"

#include <optional>

/// A best-first search without relaxation: an element is queued once, and its first discovery stands. Costs lie on
/// elements, not on edges, so little is lost by that. The tables live for a whole run of the router.
///
/// A neighbour from which the sink cannot be reached is not queued: neither it nor anything that it reaches could be
/// on the path, so the path costs and predecessors of the others stay as they were, and only the order in which
/// elements of equal key come out can differ. The wavefront dump shows every neighbour, as the search without that
/// test queues them.
class FITX_PATH_SEARCH {
public:
    /// From the sink back to the source, or to the element at which it leaves the tree.
    using PATH = std::vector<uint32_t>;

    FITX_PATH_SEARCH(const DYGR_ROUTE_INFO& graph, const FITX_NC_ROUTER_SETTINGS& settings,
                     FITX_NC_ROUTER_STATE& state);

    /// Throws NO_ROUTE_EXCEPTION. A path never leaves the tree at an element that has reached its fanout limit.
    PATH find_path(const FITX_NC_ROUTER_CONNECTION& connection, const FITX_ROUTE_TREE& tree);
    /// Takes the path that the last search found for this tree.
    void add_path_to_tree(FITX_ROUTE_TREE& tree, const PATH& path) const;
    /// The elements that all searches so far have queued, seeds included.
    size_t queued() const { return m_queued; }

private:
    /// Of two elements of equal cost the one nearer the sink comes out first, and of those the higher index: the
    /// order is total, so the elements that are not queued cannot change that of the others.
    struct COST_NODE {
        double cost;
        uint64_t tie; ///< The distance to the sink, and below it the element's index inverted.

        COST_NODE(uint32_t element, double key, int distance)
            : cost(key), tie(static_cast<uint64_t>(distance) << 32 | ~element)
        {
        }
        uint32_t element() const { return ~static_cast<uint32_t>(tie); }
        bool operator>(const COST_NODE& other) const
        {
            return cost > other.cost || (cost == other.cost && tie > other.tie);
        }
    };

    /// Most neighbours are known already, so this is tested most: one bit an element keeps it in the nearest cache.
    bool is_discovered(uint32_t element) const { return (m_is_discovered[element / 64] >> (element % 64) & 1) != 0; }
    /// The tree node of a seed, which has no predecessor.
    int tree_node_of(uint32_t element) const;

    /// The elements bound to the sink's tile from which the sink can be reached, and the unbound ones that feed them.
    /// Everything that a bound element reaches is bound to its tile too, so a walk back from the sink that stops at
    /// the first unbound elements finds them all.
    void mark_sink_cone(uint32_t sink);
    bool may_reach_sink(uint32_t element) const { return !m_fanout->is_bound(element) || m_in_sink_cone[element]; }
    void start(uint32_t source, const FITX_ROUTE_TREE& tree);
    void discover(uint32_t element, double path_cost, uint32_t predecessor, double key, int distance);
    int distance_to_sink(uint32_t element) const
    {
        return manhattan_distance({m_state[element].x, m_state[element].y}, m_target);
    }
    void prefetch_fanout_of_next() const;
    uint32_t pop();
    bool can_branch(uint32_t element, const FITX_ROUTE_TREE& tree) const;
    void expand(uint32_t element);
    /// Notes a neighbour that is new, and fetches its record.
    void note_if_new(uint32_t element);
    PATH trace_path(uint32_t sink) const;

    const DYGR_ROUTE_INFO& m_graph;
    const FITX_NC_ROUTER_SETTINGS& m_settings;
    FITX_NC_ROUTER_STATE& m_state;
    /// None while the wavefront is dumped, which walks the graph's own fanout.
    std::optional<FITX_FANOUT_TABLE> m_fanout;
    std::vector<uint32_t> m_sink_cone;
    std::vector<bool> m_in_sink_cone;
    std::vector<uint32_t> m_cone_entries;
    std::vector<bool> m_enters_sink_cone;
    std::vector<COST_NODE> m_queue;
    std::vector<uint64_t> m_is_discovered;
    std::vector<uint32_t> m_discovered;
    /// The neighbours of one element that were new when it was expanded.
    std::vector<uint32_t> m_new_neighbours;
    size_t m_queued = 0;
    XY m_target{};
};
