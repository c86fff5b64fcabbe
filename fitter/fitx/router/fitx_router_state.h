#pragma once

#include "platform/core/forest.h"

#include <cstdint>
#include <vector>

class DYGR_ROUTE_INFO;

/// The routing elements of one net, as indices, below its source.
using FITX_ROUTE_TREE = QGL_FOREST<int>;

struct FITX_NC_ROUTER_NODE_COST {
    static constexpr double BASE = 1;

    double history = 0; ///< From the iterations in which the element was shared.
    double present = 1; ///< From the nets that share it in this one.

    double total() const { return (BASE + history) * present; }
};

/// What a search reads of a neighbour and writes when it discovers one, side by side: a search is bound by the loads
/// from memory of the records of its neighbours, which this makes one each.
struct FITX_NC_ROUTER_ELEMENT {
    double cost;          ///< The node cost, as `FITX_NC_ROUTER_NODE_COST::total` gives it.
    double path_cost;     ///< Of the last search that discovered it.
    uint32_t predecessor; ///< In that search; for a seed, `SEED` and the seed's tree node.
    int16_t x;
    int16_t y;

    static constexpr uint32_t SEED = 0x80000000;
};

/// What one run of the router changes. The tables are by element.
class FITX_NC_ROUTER_STATE {
public:
    explicit FITX_NC_ROUTER_STATE(const DYGR_ROUTE_INFO& graph);

    const FITX_NC_ROUTER_ELEMENT& operator[](uint32_t element) const { return m_elements[element]; }
    FITX_NC_ROUTER_ELEMENT& operator[](uint32_t element) { return m_elements[element]; }

    /// Sets every present cost back to 1.
    void clear_present();
    void add_present(uint32_t element, double amount);
    void add_history(uint32_t element, double amount);

    /// Whether a net of this iteration uses it.
    std::vector<bool> occupied;
    std::vector<FITX_ROUTE_TREE> routing;
    double present_factor = 1;

private:
    void update_cost(uint32_t element) { m_elements[element].cost = m_node_costs[element].total(); }

    std::vector<FITX_NC_ROUTER_NODE_COST> m_node_costs;
    std::vector<FITX_NC_ROUTER_ELEMENT> m_elements;
};
