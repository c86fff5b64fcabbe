#include "fitter/fitx/router/fitx_router_state.h"

#include "platform/device/dygr_route_info.h"

FITX_NC_ROUTER_STATE::FITX_NC_ROUTER_STATE(const DYGR_ROUTE_INFO& graph)
    : occupied(graph.size()), m_node_costs(graph.size()), m_elements(graph.size())
{
    for (uint32_t element = 0; element < m_elements.size(); ++element) {
        const XY tile = graph.get_element(routing_gid(element)).get_xy();
        m_elements[element] = {.cost = m_node_costs[element].total(),
                               .path_cost = 0,
                               .predecessor = 0,
                               .x = static_cast<int16_t>(tile.x),
                               .y = static_cast<int16_t>(tile.y)};
    }
}

void FITX_NC_ROUTER_STATE::clear_present()
{
    for (uint32_t element = 0; element < m_node_costs.size(); ++element) {
        m_node_costs[element].present = 1;
        update_cost(element);
    }
}

void FITX_NC_ROUTER_STATE::add_present(uint32_t element, double amount)
{
    m_node_costs[element].present += amount;
    update_cost(element);
}

void FITX_NC_ROUTER_STATE::add_history(uint32_t element, double amount)
{
    m_node_costs[element].history += amount;
    update_cost(element);
}
