#include "fitter/fitx/router/fitx_nc_router.h"

#include "fitter/fitx/debug_print.h"
#include "fitter/fitx/failure.h"
#include "fitter/fitx/router/fitx_path_search.h"
#include "platform/core/settings.h"
#include "platform/core/stop_request.h"

#include <algorithm>
#include <unordered_set>

namespace {

using OVERUSED_SET = std::unordered_set<int>;

void start_iteration(FITX_NC_ROUTER_STATE& state)
{
    state.routing.clear();
    state.occupied.assign(state.occupied.size(), false);
    state.clear_present();
}

/// False when an earlier net has taken the source.
bool route_net(const FITX_NC_ROUTER_STATE& state, FITX_PATH_SEARCH& search, const FITX_NET& net, FITX_ROUTE_TREE& tree)
{
    for (const FITX_NC_ROUTER_CONNECTION& connection : net) {
        if (state.occupied[connection.src])
            return false;
        search.add_path_to_tree(tree, search.find_path(connection, tree));
    }
    return true;
}

/// Without congestion the present factor is 0, and only the overused set grows.
void update_present_congestion(FITX_NC_ROUTER_STATE& state, const FITX_ROUTE_TREE& tree, OVERUSED_SET& overused)
{
    for (int node = 0; node < tree.size(); ++node) {
        if (state.occupied[tree[node]]) {
            state.add_present(tree[node], state.present_factor);
            overused.insert(tree[node]);
        }
    }
}

CDB_BARE_ROUTES merge_trees(std::vector<FITX_ROUTE_TREE> trees)
{
    std::erase_if(trees, std::mem_fn(&FITX_ROUTE_TREE::empty));
    // From the highest source down, so that no merge has to walk the roots.
    std::ranges::sort(trees, std::greater(), [](const FITX_ROUTE_TREE& tree) { return tree[tree.first_root()]; });
    CDB_BARE_ROUTES routes;
    for (const FITX_ROUTE_TREE& tree : trees)
        routes.merge(tree);
    return routes;
}

} // namespace

FITX_NC_ROUTER::FITX_NC_ROUTER(unsigned iteration_limit)
    : m_settings{.iteration_limit = iteration_limit,
                 .dump_wavefront = cfg_is_on("fitx_dump_routing_wavefront"),
                 .ignore_congestion = cfg_is_on("fitx_ignore_congestion")}
{
    if (cfg_is_on("fitx_ignore_distance"))
        m_settings.distance_weight = 0;
    if (m_settings.ignore_congestion) {
        fitx_debug_print("FITX_NC_ROUTER ignoring congestion as per fitx_ignore_congestion");
        m_settings.present_increment = 0;
    }
}

std::optional<CDB_BARE_ROUTES> FITX_NC_ROUTER::route(const DYGR_ROUTE_INFO& graph, const std::vector<FITX_NET>& nets,
                                                     const FITX_NC_ROUTER_PROGRESS& progress) const
{
    FITX_NC_ROUTER_STATE state(graph);
    if (m_settings.ignore_congestion)
        state.present_factor = 0;
    FITX_PATH_SEARCH search(graph, m_settings, state);

    for (unsigned iteration = 0; iteration < m_settings.iteration_limit; ++iteration) {
        gen_stop_if_asked();
        start_iteration(state);
        fitx_debug_print("Starting routing iteration %u", iteration);
        const FITX_NC_ROUTER_ITERATION outcome = route_iteration(state, search, nets, iteration);
        if (progress)
            progress(outcome);
        // Without congestion nets may share, and the present factor stays 0.
        if (!outcome.blocked_net && (outcome.overused == 0 || m_settings.ignore_congestion))
            return merge_trees(std::move(state.routing));
        if (m_settings.ignore_congestion)
            fitx_fail("Router did not converge on first iteration in ignore_congestion mode - fail!");
        state.present_factor += m_settings.present_increment;
    }
    return std::nullopt;
}

FITX_NC_ROUTER_ITERATION FITX_NC_ROUTER::route_iteration(FITX_NC_ROUTER_STATE& state, FITX_PATH_SEARCH& search,
                                                         const std::vector<FITX_NET>& nets, unsigned iteration) const
{
    OVERUSED_SET overused;
    const size_t queued_before = search.queued();
    for (size_t net = 0; net < nets.size(); ++net) {
        if (m_settings.dump_wavefront)
            fitx_debug_print("Routing net %d\n", net);
        FITX_ROUTE_TREE& tree = state.routing.emplace_back();
        if (!route_net(state, search, nets[net], tree)) {
            if (m_settings.dump_wavefront)
                fitx_debug_print("Unable to find a route for net %d\n", net);
            return {.number = iteration,
                    .overused = overused.size(),
                    .blocked_net = net,
                    .queued = search.queued() - queued_before};
        }
        update_present_congestion(state, tree, overused);
        for (int node = 0; node < tree.size(); ++node)
            state.occupied[tree[node]] = true;
    }
    // Without congestion this is the only iteration, so the history that it adds is never read.
    for (const int element : overused)
        state.add_history(element, m_settings.history_increment);
    return {.number = iteration, .overused = overused.size(), .queued = search.queued() - queued_before};
}
