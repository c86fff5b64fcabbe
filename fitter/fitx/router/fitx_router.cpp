#include "fitter/fitx/router/fitx_router.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/router/fitx_nets.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <chrono>
#include <ostream>

namespace {

constexpr unsigned ITERATION_LIMIT = 100;

std::string describe_element(const DYGR_ROUTE_INFO& graph, size_t index)
{
    return stl_sprintf("%s (%u)", graph.get_name(routing_gid(index)), routing_gid(index));
}

std::string describe_failure(const DYGR_ROUTE_INFO& graph, const FITX_NC_ROUTER::NO_ROUTE_EXCEPTION& failure)
{
    return stl_sprintf("Could not find route from %s to %s", describe_element(graph, failure.connection.src),
                       describe_element(graph, failure.connection.dst));
}

std::vector<std::string> describe_routes(const DYGR_ROUTE_INFO& graph, const CDB_BARE_ROUTES& routes)
{
    std::vector<std::string> lines;
    for (const int root : routes.roots()) {
        lines.push_back("Traverse routes from root " + describe_element(graph, routes[root]));
        for (const int node : routes.preorder(root))
            lines.push_back("\tPre-Order " + describe_element(graph, routes[node]));
    }
    return lines;
}

/// One line for each iteration, as a run may take many.
class PROGRESS_LINES {
public:
    void operator()(const FITX_NC_ROUTER_ITERATION& iteration)
    {
        const auto now = std::chrono::steady_clock::now();
        const std::string outcome =
            iteration.blocked_net
                ? fmt::format("stopped at net {}, whose source an earlier net uses", *iteration.blocked_net)
                : fmt::format("{} routing element{} overused", iteration.overused, iteration.overused == 1 ? "" : "s");
        msg_info("Routing iteration {} of at most {}: {}, {:.2f} s ({:.2f} s in all)", iteration.number + 1,
                 ITERATION_LIMIT, outcome, seconds(now - m_last), seconds(now - m_start));
        m_last = now;
    }

private:
    static double seconds(std::chrono::steady_clock::duration span)
    {
        return std::chrono::duration<double>(span).count();
    }

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last = m_start;
};

CDB_BARE_ROUTES route_or_fail(const DYGR_ROUTE_INFO& graph, const std::vector<FITX_NET>& nets)
{
    try {
        if (std::optional<CDB_BARE_ROUTES> routed_nets =
                FITX_NC_ROUTER(ITERATION_LIMIT).route(graph, nets, PROGRESS_LINES()))
            return std::move(*routed_nets);
    } catch (const FITX_NC_ROUTER::NO_ROUTE_EXCEPTION& failure) {
        fitx_fail("%s", describe_failure(graph, failure));
    }
    fitx_fail("Nets still compete after %d routing iterations: the device has too few tracks, or atoms share a pin",
              ITERATION_LIMIT);
}

void check_can_store_routing(const CDB_CHIP_DB_ENTRY& chip)
{
    if (!CDB_RE_ROUTING_INI::use_cdb_re_routing())
        fitx_fail("stagebench routes once in a process: route again in a new one");
    if (chip.has_routing_information())
        fitx_fail("The design is routed already: fitx_route_auto routes a stage loaded before routing, such as "
                  "fitx_load_stage -stage place");
}

} // namespace

void fitx_route_netlist(CDB_CHIP_DB_ENTRY& chip)
{
    const GEN_PROFILE_SCOPE scope("FITX", "FITX::route_auto");
    const std::vector<FITX_NET> nets = fitx_create_nets(*chip.get_atom_netlist(), chip.get_device());
    // Only a connection whose ends are both placed is routed.
    if (nets.empty())
        fitx_fail("No connection has both of its ends placed, so there is nothing to route: fitx_place_unplaced_auto "
                  "places the design");
    check_can_store_routing(chip);

    const DYGR_ROUTE_INFO& graph = chip.get_device().get_route_info();
    const CDB_BARE_ROUTES routes = route_or_fail(graph, nets);
    if (fitx_debug)
        for (const std::string& line : describe_routes(graph, routes))
            fitx_trace("%s", line);

    CDB_RE_ROUTING_INI::set_use_cdb_re_routing(false);
    if (!convert_to_cdb_re_routing(chip, routes))
        fitx_fail("The routes that were found could not be stored as the design's routing");
}

bool fitx_print_route_paths(const DYGR_ROUTE_INFO& graph, GID source, const std::vector<GID>& destinations,
                            std::ostream& out)
{
    FITX_NET net;
    for (const GID destination : destinations)
        net.push_back({index_of(source), index_of(destination)});
    try {
        // A net that is alone has nothing to negotiate.
        for (const std::string& line :
             describe_routes(graph, FITX_NC_ROUTER(ITERATION_LIMIT).route(graph, {net}).value()))
            out << line << '\n';
        return true;
    } catch (const FITX_NC_ROUTER::NO_ROUTE_EXCEPTION& failure) {
        out << describe_failure(graph, failure) << '\n';
        return false;
    }
}
