#include "fitter/ftcl/recompile/ftcl_eco_recompile_rotate.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/recompile/ftcl_eco_lab_image.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_reroute.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/sprintf.h"
#include "platform/placement/place_db.h"

#include <algorithm>
#include <random>
#include <set>

namespace {

using MAX_DELAYS = std::unordered_map<const CDB_ATOM_ITERM*, PICOSECONDS>;

std::string describe(const CDB_ATOM_ITERM* iterm)
{
    return stl_sprintf("%d:%s:%d", iterm->get_my_node()->get_id(), iterm->get_wysiwyg_port_name(),
                       iterm->get_literal_index());
}

/// None for an input that has no route.
std::optional<PICOSECONDS> ftcl_eco_rr_current_iterm_delay(CDB_ATOM_ITERM* iterm)
{
    VODAZ::DELAY_BUDGETS delays;
    if (!iterm->get_source() || !FTCL_ECO_CONTEXT::get().vcm.get_current_delays_for_connection(iterm, delays) ||
        delays[iterm].empty())
        return std::nullopt;
    PICOSECONDS total = 0;
    for (const VODAZ::DELAY_BUDGET& segment : delays[iterm])
        total += segment.max == TIME_UNSET ? 0 : segment.max;
    return total;
}

/// The delay that would leave each input without slack.
MAX_DELAYS find_max_delays(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    std::vector<std::pair<CDB_ATOM_ITERM*, std::optional<PICOSECONDS>>> delays;
    size_t routed = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (!atom->is_placed() || !iterm->get_source())
                continue;
            if (const auto delay = delays.emplace_back(iterm, ftcl_eco_rr_current_iterm_delay(iterm)).second) {
                ftcl_debug_print("GQ: ITERM_DELAY %d for %s", *delay, describe(iterm));
                ++routed;
            }
        }
    }
    ftcl_debug_print("Cached iterm delays for %u iterms", routed);

    const PICOSECONDS smallest = cfg_get_int_value("eco_recompile_smallest_max_db", 120);
    MAX_DELAYS budgets;
    for (const auto& [iterm, delay] : delays) {
        const PICOSECONDS slack = ftcl_eco_get_iterm_wns(iterm);
        if (slack == FTCL_ECO_NO_SLACK)
            continue;
        if (!delay) {
            ftcl_debug_print("BAD: missing delay for iterm %s", describe(iterm));
            continue;
        }
        budgets[iterm] = std::max(slack + *delay, smallest);
        ftcl_debug_print("GQ: ITERM_MAXDB %d = %d + %d for %s", budgets[iterm], *delay, slack, describe(iterm));
    }
    return budgets;
}

/// One search for the best order of the logic elements in a few LABs together.
class ROTATION_SEARCH {
public:
    ROTATION_SEARCH(Tcl_Interp* interp, const std::vector<XY>& labs, const MAX_DELAYS& budgets)
        : m_interp(interp), m_images(labs.begin(), labs.end()), m_budgets(budgets)
    {
        for (XY lab : labs)
            m_label += stl_sprintf("/%d,%d", lab.x, lab.y);
    }

    // The arrangement that the LABs had is a candidate too: a trial must be better to take its place, and so must the
    // best trial once it is made again from where the last trial left the routing.
    void run(unsigned seed) const
    {
        if (!check_support())
            return;
        const int initial = ftcl_eco_rr_rotation_cost();
        ftcl_debug_print("ale_rotations START %s iterm_slack=%d best=%d", m_label, initial, NO_COST);

        int best_cost = NO_COST;
        {
            FTCL_ECO_ROLLBACK rollback;
            FTCL_ECO_CONTEXT::get().vcm.set_implement_skip_idat(true);
            ARRANGEMENT best;
            std::tie(best, best_cost) = find_best(seed);
            FTCL_ECO_CONTEXT::get().vcm.set_implement_skip_idat(false);
            if (best_cost != NO_COST && best_cost < initial && implement(best) && ftcl_eco_rr_rotation_cost() < initial)
                rollback.dismiss();
        }
        ftcl_debug_print("ale_rotations DONE %s changed worst cost from %d to %d (%d) use_idat=%d", m_label, initial,
                         ftcl_eco_rr_rotation_cost(), best_cost, 0);
    }

private:
    /// One for each image.
    using ARRANGEMENT = std::vector<LAB_IMAGE::PERMUTATION>;

    static constexpr int NO_COST = FTCL_ECO_NO_SLACK;

    bool check_support() const
    {
        bool is_supported = true;
        for (const LAB_IMAGE& image : m_images) {
            if (!image.is_supported()) {
                ftcl_debug_print("Unsupported lab: %s", image.describe());
                is_supported = false;
            }
        }
        return is_supported;
    }

    // Each trial shuffles the one before and starts from the routing that it left, so a trial that failed to legalize
    // is shuffled on.
    std::pair<ARRANGEMENT, int> find_best(unsigned seed) const
    {
        ARRANGEMENT trial;
        for (const LAB_IMAGE& image : m_images)
            trial.push_back(image.get_identity());
        ARRANGEMENT best = trial;
        int best_cost = NO_COST;

        std::mt19937 generator(seed);
        for (int left = cfg_get_int_value("eco_recompile_arot_effort", 32); left > 0; --left) {
            for (LAB_IMAGE::PERMUTATION& permutation : trial)
                std::shuffle(permutation.begin(), permutation.end(), generator);
            if (!implement(trial))
                continue;
            const int cost = ftcl_eco_rr_rotation_cost();
            ftcl_debug_print("ale_rotations WORK %s cost=%d best=%d cached=%u", m_label, cost, best_cost, 0);
            if (best_cost == NO_COST || cost < best_cost) {
                best = trial;
                best_cost = cost;
            }
        }
        return {best, best_cost};
    }

    bool implement(const ARRANGEMENT& arrangement) const
    {
        for (size_t index = 0; index < m_images.size(); ++index) {
            if (!m_images[index].apply(arrangement[index]))
                return false;
        }
        return ftcl_eco_eval_int(m_interp, {"eco", "legalize"});
    }

    int ftcl_eco_rr_rotation_cost() const
    {
        int cost = 0;
        for (const LAB_IMAGE& image : m_images) {
            for (const PLACED_ATOM& cell : image.get_cells()) {
                for (CDB_ATOM_ITERM* iterm : cell.atom->iterms())
                    cost += overage_of(iterm);
            }
        }
        return cost;
    }

    int overage_of(CDB_ATOM_ITERM* iterm) const
    {
        constexpr PICOSECONDS GUARD_BAND = 120;
        const auto budget = m_budgets.find(iterm);
        if (iterm->is_global() || budget == m_budgets.end())
            return 0;
        const PICOSECONDS delay = ftcl_eco_rr_current_iterm_delay(iterm).value_or(0);
        if (delay == 0)
            return 0;
        const int overage = delay - budget->second + GUARD_BAND;
        ftcl_debug_print("ITERM_COST: current_delay=%d max_db=%d overage=%d %s", delay, budget->second, overage,
                         describe(iterm));
        return std::max(overage, 0);
    }

    Tcl_Interp* m_interp;
    std::vector<LAB_IMAGE> m_images;
    const MAX_DELAYS& m_budgets;
    std::string m_label = "LAB";
};

/// The three ways to choose the LABs of a search. The number of a search is its seed.
struct ROTATION_STRATEGIES {
    Tcl_Interp* interp;
    MAX_DELAYS budgets;
    PICOSECONDS threshold;
    int max_searches = cfg_get_int_value("eco_recompile_arot_ops", 5);

    void ale_rotations(const std::vector<XY>& labs, int& searches) const
    {
        if (searches < max_searches)
            ROTATION_SEARCH(interp, labs, budgets).run(static_cast<unsigned>(searches++));
    }

    void rotate_ends_of_connections(const FTCL_ECO_FAILING_LABS& failing) const
    {
        int searches = 1;
        std::set<std::pair<XY, XY>> seen;
        for (const auto& [iterm, slack] : failing.iterms) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            const auto from = source ? PLACE_DB::get()->get_base_xy_from_atom(source->get_my_node()) : std::nullopt;
            const auto to = PLACE_DB::get()->get_base_xy_from_atom(iterm->get_my_node());
            if (!from || !to)
                continue;
            ftcl_debug_print("FAILING_ITERM: %d,%d -> %d,%d slack=%d", from->x, from->y, to->x, to->y, slack);
            if (from != to && slack <= threshold && seen.emplace(*from, *to).second)
                ale_rotations({*from, *to}, searches);
        }
    }

    void rotate_in_groups(const FTCL_ECO_FAILING_LABS& failing, size_t group_size, std::string_view label) const
    {
        int searches = 0;
        std::vector<XY> group;
        for (const auto& [lab, slack] : failing.labs) {
            ftcl_debug_print("%s: %d,%d slack=%d", label, lab.x, lab.y, slack);
            if (slack <= threshold)
                group.push_back(lab);
            if (group.size() == group_size)
                ale_rotations(std::exchange(group, {}), searches);
        }
        if (!group.empty())
            ale_rotations(group, searches);
    }
};

/// The setting also names the profiling scope.
template <class STRATEGY>
void run_if_on(std::string_view setting, const STRATEGY& strategy)
{
    if (!cfg_is_on(setting, true))
        return;
    GEN_PROFILE_SCOPE scope("FTCL", setting);
    strategy();
}

} // namespace

void try_ale_rotation(Tcl_Interp* interp, int pre_wns, const std::vector<CDB_ATOM_NODE*>& atoms)
{
    constexpr size_t LABS_IN_A_GROUP = 3;
    GEN_PROFILE_SCOPE scope("FTCL", "try_ale_rotation");
    const ROTATION_STRATEGIES strategies{interp, find_max_delays(atoms), ftcl_eco_rr_failing_threshold(pre_wns)};
    const FTCL_ECO_FAILING_LABS failing = ftcl_eco_rr_find_failing_labs(atoms);
    run_if_on("eco_recompile_ale_rotation_lab_pairs", [&] { strategies.rotate_ends_of_connections(failing); });
    run_if_on("eco_recompile_ale_rotation_lab_groups",
              [&] { strategies.rotate_in_groups(failing, LABS_IN_A_GROUP, "FAILING_LAB_GROUP"); });
    run_if_on("eco_recompile_ale_rotation_single_lab",
              [&] { strategies.rotate_in_groups(ftcl_eco_rr_find_failing_labs(atoms), 1, "FAILING_LAB"); });
}
