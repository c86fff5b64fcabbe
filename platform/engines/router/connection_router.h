#pragma once

#include "platform/engines/router/clock_search.h"
#include "platform/engines/router/route_net.h"

/// Routes one connection into its net's active tree, segment by segment, at the present prices.
class ROUTE_CONNECTION_ROUTER {
public:
    explicit ROUTE_CONNECTION_ROUTER(ROUTE_WORKSPACE& workspace);

    /// A failure leaves nothing of the attempt but its reason, in the connection.
    void route(ROUTE_NET& net, ROUTE_CONNECTION& connection);
    void rip_up(ROUTE_NET& net, ROUTE_CONNECTION& connection);

private:
    bool follow_vias();
    bool route_segments();
    bool route_to_floating_register(size_t segment);
    bool shorten_to_site(ROUTE_PATH& path, size_t segment, size_t last_segment);
    bool suits(const ROUTE_REGISTER& route_register, GID element) const;
    ROUTE_PATH find_path(const ROUTE_REQUEST& request, const ROUTE_WINDOW& window);
    bool extend(const ROUTE_PATH& path, const CDB_ATOM_NODE* route_register);
    void abandon();
    void release_floating_registers();

    ROUTE_REGISTER& register_after(size_t segment) const { return m_net->registers[m_connection->registers[segment]]; }
    /// The pin, or the site of the segment's register; NONE while that has none.
    GID end_of(size_t segment) const;
    ROUTE_WINDOW window_of(size_t first_segment, size_t last_segment) const;
    ROUTE_REQUEST request_for(size_t segment, GID target) const;

    ROUTE_WORKSPACE& m_workspace;
    ROUTE_PATH_SEARCH m_search;
    ROUTE_CLOCK_SEARCH m_clock_search;

    ROUTE_NET* m_net = nullptr;
    ROUTE_CONNECTION* m_connection = nullptr;
    /// The ends of the branches that the present attempt has added.
    std::vector<int> m_tips;
};
