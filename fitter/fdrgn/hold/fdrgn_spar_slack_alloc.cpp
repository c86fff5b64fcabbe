#include "fitter/fdrgn/hold/fdrgn_spar_slack_alloc.h"

#include "fitter/fdrgn/hold/fdrgn_spar_arc_filters.h"
#include "fitter/fdrgn/hold/fdrgn_spar_component_builder.h"
#include "fitter/fdrgn/hold/fdrgn_spar_state.h"
#include "platform/core/profiler.h"

namespace {

// A consistent component takes about two rounds for each edge. Where the slack into a node differs from the slack out
// of it, two edges can hand the difference to and fro for ever.
constexpr ptrdiff_t LEAST_ROUNDS = 64;
constexpr ptrdiff_t ROUNDS_PER_EDGE = 16;

void mark_essential_edges(SPAR_ARCS& arcs, const SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side,
                          const SLACK_POOL& pool)
{
    for (const int id : pool.edges) {
        const SLACK_ALLOC_EDGE& edge = component.edge(id);
        if (!edge.fails(side) || edge.is_covered[side])
            continue;
        arcs.mark_reroute(edge.iterm);
        if (component.is_traced())
            component.trace("  Edge %d %s is essential, reroute.", id, iterm_debug_name(edge.iterm));
    }
}

void process_component(SPAR_STATE& spar, SLACK_ALLOC_COMPONENT& component)
{
    component.trace("Processing component %u", component.get_id());
    component.update_current_slacks(HOLD_SIDE);
    component.update_current_slacks(SETUP_SIDE);
    filter_arcs(spar, component);

    for (const SLACK_SIDE side : {HOLD_SIDE, SETUP_SIDE}) {
        component.trace("  Doing %s", side_name(side));
        drain_slack_pools(component, side, [&](const SLACK_POOL& pool) {
            mark_essential_edges(spar.arcs, component, side, pool);
            if (side == HOLD_SIDE && pool.slack < 0 && spar.settings.proportional_slalloc) {
                allocate_proportionally(component, pool, spar.budget_scale);
                component.update_current_slacks(SETUP_SIDE);
            } else {
                allocate_equally(component, side, pool);
            }
        });
    }
}

void write_back(SPAR_ARCS& arcs, const SLACK_ALLOC_COMPONENT& component)
{
    for (const int id : component.arc_edges()) {
        const SLACK_ALLOC_EDGE& edge = component.edge(id);
        if (edge.is_filtered)
            continue;
        ARC_INFO& arc = arcs.arc_of(edge.iterm);
        if (is_known_time(arc.setup_slack))
            arc.setup_slack = -edge.delta[SETUP_SIDE];
        if (is_known_time(arc.hold_slack))
            arc.hold_slack = -edge.delta[HOLD_SIDE];
    }
}

} // namespace

void drain_slack_pools(SLACK_ALLOC_COMPONENT& component, SLACK_SIDE side,
                       const std::function<void(const SLACK_POOL&)>& allocate)
{
    const ptrdiff_t adjustable =
        std::ranges::count_if(component.arc_edges(), [&](int id) { return component.edge(id).is_adjustable(side); });
    for (ptrdiff_t round = 0; round < LEAST_ROUNDS + ROUNDS_PER_EDGE * adjustable; ++round) {
        const SLACK_POOL pool = seed_pool(component, side);
        if (pool.edges.empty())
            return;
        allocate(pool);
        component.update_current_slacks(side);
    }
}

void allocate_slacks(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Slack allocation");
    const SPAR_ARCS::FOREST& forest = spar.arcs.forest();
    SPAR_COMPONENT_BUILDER builder(spar);
    for (int node = 0; node < forest.id_limit(); ++node) {
        if (!builder.is_visited(forest[node])) {
            SLACK_ALLOC_COMPONENT component = builder.build_component(forest[node]);
            process_component(spar, component);
            write_back(spar.arcs, component);
        }
        // Asked of the arc and not of its edge: one at which the timer has cut a loop is filtered without having any.
        if (ARC_INFO& arc = spar.arcs.arc_at(node); arc.filter_state == ARC_INFO::NO_REROUTE)
            arc.state = ARC_STATE::IGNORE;
    }
}
