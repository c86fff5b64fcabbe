#include "fitter/fdrgn/hold/fdrgn_spar_budgets.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"

#include <unordered_set>

namespace {

/// Takes the place of a maximum of 0, which no route could keep.
constexpr PICOSECONDS LEAST_MAXIMUM = 50;

PICOSECONDS or_zero(PICOSECONDS delay)
{
    return delay == TIME_UNSET ? 0 : delay;
}

/// Pairs the router's delays of a connection, which end with the leaf's, with the nodes from the leaf upwards.
void visit_path(SPAR_ARCS& arcs, int leaf, const std::vector<VODAZ::DELAY_BUDGET>& delays, const auto& visit)
{
    int node = leaf;
    for (auto delay = delays.rbegin(); delay != delays.rend() && node != QGL_INVALID_ID; ++delay) {
        visit(arcs.forest()[node], arcs.arc_at(node), *delay);
        node = arcs.forest().parent(node);
    }
}

/// Sinks on one pin share every wire up to it, so they can only be given one budget.
void set_group_delay_budgets(SPAR_STATE& spar, const SPAR_BUDGET_RULES& rules, const std::vector<int>& group)
{
    const auto ignored = static_cast<size_t>(
        std::ranges::count_if(group, [&](int node) { return spar.arcs.arc_at(node).state == ARC_STATE::IGNORE; }));
    if (ignored == group.size())
        return;
    MSG_ASSERT_TEXT(ignored == 0, "Inconsistent arc filtering on shared-TLP iterm group");

    VODAZ::DELAY_BUDGET common;
    for (const int node : group) {
        CDB_ATOM_ITERM* iterm = spar.arcs.forest()[node];
        const ARC_INFO& arc = spar.arcs.arc_at(node);
        if (spar.settings.debug)
            fdrgn_debug_print("IRSPAR: iterm %s with allocated slacks hold=%d setup=%d", iterm_debug_name(iterm),
                              arc.hold_slack, arc.setup_slack);
        const ARC_INFO* last = spar.history.find_last_arc(iterm);
        if (const PICOSECONDS minimum = rules.minimum_for(arc, last); minimum != TIME_UNSET)
            common.min = common.min == TIME_UNSET ? minimum : std::max(common.min, minimum);
        common.max = std::min(common.max, rules.maximum_for(arc, last));
    }
    common = rules.widen(common);
    if (spar.settings.debug)
        fdrgn_debug_print("        setting DBs to: %d:%d", common.min, common.max);
    for (const int node : group)
        spar.arcs.arc_at(node).budget = common;
}

} // namespace

void SPAR_BUDGET_RULES::trace(std::string_view format, const auto&... arguments) const
{
    if (m_settings.debug)
        fdrgn_debug_print(format, arguments...);
}

PICOSECONDS SPAR_BUDGET_RULES::minimum_for(const ARC_INFO& arc, const ARC_INFO* last) const
{
    if (arc.budget.min != TIME_UNSET) {
        trace("        using fallback minDB %d", arc.budget.min);
        return arc.budget.min;
    }
    PICOSECONDS delay = or_zero(arc.sta_delay.min);
    // Where the router believes its route slower than the timer finds it, the new budget must be in the router's terms.
    if (m_settings.adaptive_hold_guardband && arc.hold_slack < 0 && last && delay < last->budget.min &&
        last->achieved.min != TIME_UNSET) {
        delay = std::max(delay, last->achieved.min);
        trace("        overriding min delay to %d", delay);
    }
    delay = without_noise(delay, "min");
    if (!is_known_time(arc.hold_slack))
        return TIME_UNSET;

    const auto needed = static_cast<float>(std::max(delay - usable(arc.hold_slack), 0));
    return static_cast<PICOSECONDS>(needed * m_settings.hold_guardband_frac) +
           (arc.hold_slack < 0 ? hold_guardband() : 0);
}

PICOSECONDS SPAR_BUDGET_RULES::maximum_for(const ARC_INFO& arc, const ARC_INFO* last) const
{
    if (arc.budget.max != TIME_UNSET) {
        trace("        using fallback maxDB %d", arc.budget.max);
        return arc.budget.max;
    }
    PICOSECONDS delay = or_zero(arc.sta_delay.max);
    if (arc.setup_slack < 0 && last && delay > last->budget.max && last->achieved.max != TIME_UNSET) {
        delay = std::min(delay, last->achieved.max);
        trace("        overriding max delay to %d", delay);
    }
    delay = without_noise(delay, "max");
    return is_known_time(arc.setup_slack) ? delay + usable(arc.setup_slack) : TIME_UNSET;
}

VODAZ::DELAY_BUDGET SPAR_BUDGET_RULES::widen(VODAZ::DELAY_BUDGET budget) const
{
    if (budget.min == TIME_UNSET || budget.max == TIME_UNSET)
        return budget;
    budget.max = std::max(budget.max, static_cast<PICOSECONDS>(static_cast<float>(budget.min) / m_budget_scale));
    if (budget.max == 0)
        budget.max = LEAST_MAXIMUM;
    return budget;
}

PICOSECONDS SPAR_BUDGET_RULES::without_noise(PICOSECONDS delay, std::string_view bound) const
{
    if (delay <= 0 || delay > m_settings.zero_delay_thresh)
        return delay;
    trace("        rounding %s delay down to 0", bound);
    return 0;
}

PICOSECONDS SPAR_BUDGET_RULES::usable(PICOSECONDS slack) const
{
    return m_settings.scale_positive_slacks && slack > 0 ? slack / 2 : slack;
}

/// Grows in the late iterations, so that what has failed that long is overshot rather than missed again.
PICOSECONDS SPAR_BUDGET_RULES::hold_guardband() const
{
    const int steps = std::max(m_iteration - m_settings.first_guardband_iter + 1, 0);
    const PICOSECONDS guardband = m_settings.hold_guardband_abs_per_iter * steps + m_settings.hold_guardband_abs;
    if (guardband > 0)
        trace("        adding %d hold guardband", guardband);
    return guardband;
}

void get_existing_vodaz_delays(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Get existing VODAZ delays");
    const auto compare = [&](const CDB_ATOM_ITERM* iterm, ARC_INFO& arc, VODAZ::DELAY_BUDGET delay) {
        if (spar.settings.debug && spar.settings.dump_delay_correlation)
            fdrgn_debug_print("IRSPAR: iterm %s sta %d %d hydra %d %d corners %s %s", iterm_debug_name(iterm),
                              arc.sta_delay.min, arc.sta_delay.max, delay.min, delay.max,
                              corner_debug_name(arc.hold_corner), corner_debug_name(arc.setup_corner));
        if (spar.settings.use_vodaz_delays)
            arc.sta_delay = delay;
    };

    VODAZ::DELAY_BUDGETS delays;
    spar.vcm.get_current_delays_for_iterm_forest(spar.arcs.forest(), delays);
    for (const int leaf : spar.arcs.forest().leaves()) {
        if (const auto found = delays.find(spar.arcs.forest()[leaf]); found != delays.end())
            visit_path(spar.arcs, leaf, found->second, compare);
    }
}

void calculate_delay_budgets(SPAR_STATE& spar)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Calculate delay budgets");
    const SPAR_BUDGET_RULES rules(spar.settings, spar.iteration, spar.budget_scale);
    const SPAR_ARCS::FOREST& forest = spar.arcs.forest();
    std::vector<bool> is_done(static_cast<size_t>(forest.id_limit()));
    for (int node = 0; node < forest.id_limit(); ++node) {
        if (is_done[static_cast<size_t>(node)])
            continue;
        std::vector<int> group = forest.is_leaf(node) ? spar.arcs.ring_of(node) : std::vector{node};
        std::ranges::reverse(group);
        set_group_delay_budgets(spar, rules, group);
        for (const int member : group)
            is_done[static_cast<size_t>(member)] = true;
    }
}

VODAZ::DELAY_BUDGETS collect_path_delay_budgets(SPAR_ARCS& arcs)
{
    VODAZ::DELAY_BUDGETS budgets;
    for (const int leaf : arcs.forest().leaves()) {
        const auto [entry, is_new] = budgets.try_emplace(arcs.forest()[leaf]);
        MSG_ASSERT_TEXT(is_new, stl_sprintf("Duplicate ITERM %s", iterm_debug_name(entry->first)));
        for (int node = leaf; node != QGL_INVALID_ID; node = arcs.forest().parent(node))
            entry->second.push_back(arcs.arc_at(node).budget);
        std::ranges::reverse(entry->second);
    }
    return budgets;
}

void record_achieved_vodaz_delays(SPAR_STATE& spar, const VODAZ::IR_RESULT& result)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Record achieved VODAZ delays");
    std::unordered_set<const CDB_ATOM_ITERM*> printed;
    const auto record = [&](const CDB_ATOM_ITERM* iterm, ARC_INFO& arc, VODAZ::DELAY_BUDGET delay) {
        arc.achieved = delay;
        if (spar.settings.debug && printed.insert(iterm).second)
            fdrgn_debug_print("IRSPAR iterm %s achieved hydra delays %d:%d", iterm_debug_name(iterm), delay.min,
                              delay.max);
    };

    const SPAR_ARCS::FOREST& forest = spar.arcs.forest();
    for (const int root : forest.roots()) {
        for (const int leaf : forest.leaves(root))
            visit_path(spar.arcs, leaf, result.get_delay_estimate(forest[root]->get_source(), forest[leaf]), record);
    }
}
