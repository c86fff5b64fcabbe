#pragma once

#include "platform/routing/bare_routes.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class DYGR_ROUTE_INFO;
class FITX_NC_ROUTER_STATE;
class FITX_PATH_SEARCH;

/// From one routing-element index to another.
struct FITX_NC_ROUTER_CONNECTION {
    uint32_t src;
    uint32_t dst;
};

/// Connections with one source, in the order in which they are routed.
using FITX_NET = std::vector<FITX_NC_ROUTER_CONNECTION>;

struct FITX_NC_ROUTER_SETTINGS {
    double present_increment = 5;
    double history_increment = 5;
    double distance_weight = 0.5;
    unsigned iteration_limit = 0;
    bool dump_wavefront = false;
    /// One pass, in which nets may share elements.
    bool ignore_congestion = false;
};

/// How one iteration ended.
struct FITX_NC_ROUTER_ITERATION {
    unsigned number;
    /// Elements that more than one net uses, among the nets routed.
    size_t overused = 0;
    /// The net at which the iteration stopped, as an earlier net uses its source.
    std::optional<size_t> blocked_net;
    /// The elements that its searches queued.
    size_t queued = 0;
};

using FITX_NC_ROUTER_PROGRESS = std::function<void(const FITX_NC_ROUTER_ITERATION&)>;

/// A negotiated-congestion router that knows no timing. Each iteration routes every net anew. An element that nets
/// share costs more at once, and a little more in all later iterations.
class FITX_NC_ROUTER {
public:
    /// No path leads to the sink, or its net has crossed it already.
    struct NO_ROUTE_EXCEPTION : std::exception {
        explicit NO_ROUTE_EXCEPTION(FITX_NC_ROUTER_CONNECTION failed) : connection(failed) {}

        FITX_NC_ROUTER_CONNECTION connection;
    };

    /// Reads fitx_ignore_distance, fitx_ignore_congestion and fitx_dump_routing_wavefront.
    explicit FITX_NC_ROUTER(unsigned iteration_limit);

    /// One tree a net, in the order of their sources. None when the last iteration still shared an element.
    /// `progress` hears the end of each iteration.
    std::optional<CDB_BARE_ROUTES> route(const DYGR_ROUTE_INFO& graph, const std::vector<FITX_NET>& nets,
                                         const FITX_NC_ROUTER_PROGRESS& progress = {}) const;

private:
    FITX_NC_ROUTER_ITERATION route_iteration(FITX_NC_ROUTER_STATE& state, FITX_PATH_SEARCH& search,
                                             const std::vector<FITX_NET>& nets, unsigned iteration) const;

    FITX_NC_ROUTER_SETTINGS m_settings;
};
