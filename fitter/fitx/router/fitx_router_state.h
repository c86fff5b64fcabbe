#pragma once

#include "platform/core/forest.h"

/// The routing elements of one net, as indices, below its source.
using FITX_ROUTE_TREE = QGL_FOREST<int>;

struct FITX_NC_ROUTER_NODE_COST {
    static constexpr double BASE = 1;

    double history = 0; ///< From the iterations in which the element was shared.
    double present = 1; ///< From the nets that share it in this one.

    double total() const { return (BASE + history) * present; }
};

/// What one run of the router changes. The tables are by element.
struct FITX_NC_ROUTER_STATE {
    explicit FITX_NC_ROUTER_STATE(size_t elements) : node_costs(elements), occupied(elements) {}

    std::vector<FITX_NC_ROUTER_NODE_COST> node_costs;
    /// Whether a net of this iteration uses it.
    std::vector<bool> occupied;
    std::vector<FITX_ROUTE_TREE> routing;
    double present_factor = 1;
};
