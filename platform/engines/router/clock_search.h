#pragma once

#include "platform/engines/router/path_search.h"

class CDB_RE_ROUTING;

/// Whether the way to a pin is over the clock network: a global sink takes it if it can, any other only if it must.
bool route_takes_clock_network(const DYGR_ROUTE_INFO& graph, GID pin, bool is_global);
/// Appends the used elements that a search from the pin upwards could meet first.
void route_list_clock_contacts(const CDB_RE_ROUTING& routing, GID pin, std::vector<GID>& contacts);

/// The cheapest way over the clock network, searched from the pin upwards, where there is little to choose from. It
/// ends at the net's active tree or, for a net that has no network yet, at a root, to which general wires then lead.
class ROUTE_CLOCK_SEARCH {
public:
    ROUTE_CLOCK_SEARCH(ROUTE_WORKSPACE& workspace, ROUTE_PATH_SEARCH& general_search);

    ROUTE_PATH find(const ROUTE_TREE& tree, const ROUTE_REQUEST& request);

private:
    void reach(GID element, GID next, float cost_after);
    bool may_feed(GID feeder, GID element, bool is_in_tree) const;
    std::vector<GID> way_down_from(GID element) const;
    ROUTE_PATH enter_at(GID root, const ROUTE_TREE& tree, ROUTE_REQUEST request);

    ROUTE_WORKSPACE& m_workspace;
    const DYGR_ROUTE_INFO& m_graph;
    ROUTE_PATH_SEARCH& m_general_search;
    GID m_pin = GID::NONE;
    uint32_t m_stamp = 0;
    std::vector<std::pair<float, GID>> m_open;
};
