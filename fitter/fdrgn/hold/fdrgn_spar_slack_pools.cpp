#include "fitter/fdrgn/hold/fdrgn_spar_slack_pools.h"

namespace {

void trace_edges(const SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side)
{
    for (int id = 0; id < component.edge_count(); ++id) {
        const SLACK_ALLOC_EDGE& edge = component.edge(id);
        component.trace("    Edge %d: orig %d cur %d db_adj %d %s", id, edge.initial[side], edge.current[side],
                        edge.delta[side], edge.is_filtered ? "[filtered]" : "");
    }
}

/// Appends the adjustable edges that are met on the way from a node over edges of the pool's slack.
void extend_pool(SLACK_POOL& pool, const SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side, int start,
                 std::vector<int> SLACK_ALLOC_NODE::*edges, int SLACK_ALLOC_EDGE::*far_end)
{
    if (component.node(start).is_keeper)
        return;
    // The walk goes on through keepers, and a memory that is read without a clock can lead it back to its own.
    std::vector<int> keepers;
    for (int node = start; std::ranges::find(keepers, node) == keepers.end();) {
        if (component.node(node).is_keeper)
            keepers.push_back(node);
        const std::vector<int>& choices = component.node(node).*edges;
        const auto next =
            std::ranges::find(choices, pool.slack, [&](int id) { return component.edge(id).current[side]; });
        if (next == choices.end())
            return;
        if (component.edge(*next).is_adjustable(side) && std::ranges::find(pool.edges, *next) == pool.edges.end())
            pool.edges.push_back(*next);
        node = component.edge(*next).*far_end;
    }
}

/// Into runs of edges with one setup slack, which becomes the run's. Those with none to spare are left out.
std::vector<SLACK_POOL> split_pool_by_setup_slack(const SLACK_POOL& pool, const SLACK_ALLOC_COMPONENT& component)
{
    std::vector<SLACK_POOL> runs;
    for (const int id : pool.edges) {
        const PICOSECONDS setup_slack = component.edge(id).current[SETUP_SIDE];
        if (setup_slack == TIME_UNSET)
            continue;
        if (runs.empty() || runs.back().slack != setup_slack)
            runs.push_back({.slack = setup_slack});
        runs.back().edges.push_back(id);
    }
    std::erase_if(runs, [](const SLACK_POOL& run) { return run.slack <= 0; });
    return runs;
}

} // namespace

SLACK_POOL seed_pool(const SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side)
{
    if (component.is_traced())
        trace_edges(component, side);

    SLACK_POOL pool;
    int seed = QGL_INVALID_ID;
    for (const int id : component.arc_edges()) {
        const SLACK_ALLOC_EDGE& edge = component.edge(id);
        if (edge.is_adjustable(side) && edge.current[side] != 0 && edge.current[side] < pool.slack) {
            seed = id;
            pool.slack = edge.current[side];
        }
    }
    if (seed == QGL_INVALID_ID)
        return pool;

    component.trace("  Seed edge %d with slack %d", seed, pool.slack);
    pool.edges.push_back(seed);
    extend_pool(pool, component, side, component.edge(seed).source, &SLACK_ALLOC_NODE::in_edges,
                &SLACK_ALLOC_EDGE::source);
    std::ranges::reverse(pool.edges);
    extend_pool(pool, component, side, component.edge(seed).destination, &SLACK_ALLOC_NODE::out_edges,
                &SLACK_ALLOC_EDGE::destination);
    return pool;
}

void allocate_equally(SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side, const SLACK_POOL& pool)
{
    std::vector<int> takers = pool.edges;
    std::erase_if(takers, [&](int id) { return !component.edge(id).is_adjustable(side); });
    if (takers.empty())
        return;

    const PICOSECONDS equal_share = pool.slack / static_cast<int>(takers.size());
    PICOSECONDS remainder = pool.slack;
    std::string shares;
    for (const int id : takers) {
        const PICOSECONDS share = id == takers.back() ? remainder : equal_share;
        component.edge(id).delta[side] -= share;
        remainder -= share;
        if (component.is_traced())
            shares += stl_sprintf("%d(%d) ", id, share);
    }
    component.trace("  Equal %s slack: %s ", side_name(side), shares);
}

void allocate_proportionally(SLACK_ALLOC_COMPONENT& component, const SLACK_POOL& pool, float budget_scale)
{
    const std::vector<SLACK_POOL> runs = split_pool_by_setup_slack(pool, component);
    if (runs.empty()) {
        allocate_equally(component, HOLD_SIDE, pool);
        return;
    }

    int64_t total_weight = 0;
    for (const SLACK_POOL& run : runs)
        total_weight += run.slack;
    PICOSECONDS remainder = pool.slack;
    for (const SLACK_POOL& run : runs) {
        const float fraction = static_cast<float>(run.slack) / static_cast<float>(total_weight);
        const PICOSECONDS hold_share =
            &run == &runs.back() ? remainder : static_cast<PICOSECONDS>(static_cast<float>(pool.slack) * fraction);
        const auto setup_share = static_cast<PICOSECONDS>(static_cast<float>(-hold_share) / budget_scale);
        remainder -= hold_share;
        allocate_equally(component, HOLD_SIDE, {run.edges, hold_share});
        allocate_equally(component, SETUP_SIDE, {run.edges, setup_share});
        component.trace("  Pool %d/%d gets %d/%d slacks", run.slack, total_weight, hold_share, setup_share);
    }
}
