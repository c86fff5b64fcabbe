#pragma once

#include "platform/engines/router/route_net.h"
#include "platform/timing/sta_quick_timer.h"

/// Setup analysis of the nets under negotiation, with the delays that their routes have for now.
class ROUTE_CRITICALITIES {
public:
    /// Sets the first criticalities, from estimated delays.
    explicit ROUTE_CRITICALITIES(std::span<ROUTE_NET> nets);

    void update();

private:
    /// An input that the timer knows, and the segment that ends at it or that it has a share in.
    struct TIMED_INPUT {
        ROUTE_CONNECTION* connection;
        int index;
        uint16_t segment;
        uint16_t shares;
    };

    void add_inputs(const ROUTE_NET& net, ROUTE_CONNECTION& connection, CDB_ATOM_ITERM* sink);

    STA_QUICK_TIMER m_timer;
    std::vector<TIMED_INPUT> m_inputs; ///< Those of one connection stand together.
};
