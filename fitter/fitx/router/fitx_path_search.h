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
                     const FITX_NC_ROUTER_STATE& state);

    /// Throws NO_ROUTE_EXCEPTION. A path never leaves the tree at an element that has reached its fanout limit.
    PATH find_path(const FITX_NC_ROUTER_CONNECTION& connection, const FITX_ROUTE_TREE& tree);
    /// Takes the path that the last search found for this tree.
    void add_path_to_tree(FITX_ROUTE_TREE& tree, const PATH& path) const;

private:
    static constexpr uint32_t SEED = UINT32_MAX;

    struct COST_NODE {
        uint32_t element;
        double cost;

        bool operator>(const COST_NODE& other) const { return cost > other.cost; }
    };

    /// Holds only for an element that this search has discovered.
    struct LABEL {
        double path_cost;
        uint32_t predecessor;
        int tree_node; ///< Only of a seed.
    };

    void start(uint32_t source, const FITX_ROUTE_TREE& tree);
    void discover(uint32_t element, const LABEL& label, double key);
    uint32_t pop();
    bool can_branch(uint32_t element, const FITX_ROUTE_TREE& tree) const;
    void expand(uint32_t element, XY target);
    PATH trace_path(uint32_t sink) const;

    const DYGR_ROUTE_INFO& m_graph;
    const FITX_NC_ROUTER_SETTINGS& m_settings;
    const FITX_NC_ROUTER_STATE& m_state;
    std::vector<COST_NODE> m_queue;
    /// Most neighbours are known already, so this is the hottest table, and kept apart to be small.
    std::vector<uint8_t> m_is_discovered;
    std::vector<uint32_t> m_discovered;
    std::vector<LABEL> m_labels;
};
