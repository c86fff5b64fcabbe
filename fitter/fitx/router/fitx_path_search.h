#pragma once

#include "fitter/fitx/router/fitx_nc_router.h"
#include "fitter/fitx/router/fitx_router_state.h"
#include "platform/device/dygr_route_info.h"

/// A best-first search without relaxation: an element is queued once, and its first discovery stands. Costs lie on
/// elements, not on edges, so little is lost by that. The tables live for a whole run of the router.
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

private:
    struct COST_NODE {
        uint32_t element;
        double cost;

        bool operator>(const COST_NODE& other) const { return cost > other.cost; }
    };

    /// Most neighbours are known already, so this is tested most: one bit an element keeps it in the nearest cache.
    bool is_discovered(uint32_t element) const { return (m_is_discovered[element / 64] >> (element % 64) & 1) != 0; }
    /// The tree node of a seed, which has no predecessor.
    int tree_node_of(uint32_t element) const;

    void start(uint32_t source, const FITX_ROUTE_TREE& tree);
    void discover(uint32_t element, double path_cost, uint32_t predecessor, double key);
    void prefetch_fanout_of_next() const;
    uint32_t pop();
    bool can_branch(uint32_t element, const FITX_ROUTE_TREE& tree) const;
    void expand(uint32_t element, XY target);
    PATH trace_path(uint32_t sink) const;

    const DYGR_ROUTE_INFO& m_graph;
    const FITX_NC_ROUTER_SETTINGS& m_settings;
    FITX_NC_ROUTER_STATE& m_state;
    std::vector<COST_NODE> m_queue;
    std::vector<uint64_t> m_is_discovered;
    std::vector<uint32_t> m_discovered;
    /// The neighbours of one element that were new when it was expanded.
    std::vector<uint32_t> m_new_neighbours;
};
