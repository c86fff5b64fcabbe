#include "platform/engines/router/path_search.h"

#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

/// Overstating what remains gives up a little delay for a much narrower search.
constexpr float LOOKAHEAD_WEIGHT = 1.3F;
/// Among the steps of a detour that fit the window alike, those nearer to the target go first.
constexpr float PROGRESS_WEIGHT = 0.25F;
/// The lookahead counts on the best wires and on meeting an entry at once. A detour that did so would end too late.
constexpr PICOSECONDS USUAL_LOSS = 60;
constexpr int USUAL_LOSS_DIVISOR = 10;
constexpr float CONCESSION_PER_STEP = 0.1F;

/// A first try starts from the most promising nodes only, and stays this many tiles around them and the target.
constexpr size_t FIRST_TRY_STARTS = 24;
constexpr int FIRST_TRY_MARGIN = 6;
/// Steps after which a search makes do with what it has found, and after which it gives up.
constexpr int PATIENCE = 1'000;
constexpr int MOST_STEPS = 50'000;
/// Going back from a target that is walled in meets few tracks. Where it meets more, the search from the tree may well
/// end sooner.
constexpr int FEW_WAYS_BACK = 4'096;

constexpr int ANY_RADIUS = std::numeric_limits<int>::max();
/// More elements than any way into a block has.
constexpr size_t LONGEST_WAY = 8;

int tiles_between(const DYGR_ROUTE_ELEMENT& element, XY tile)
{
    const XY gap = ROUTE_LOOKAHEAD::gap_between(element, tile);
    return gap.x + gap.y;
}

} // namespace

ROUTE_PATH_SEARCH::ROUTE_PATH_SEARCH(ROUTE_WORKSPACE& workspace)
    : m_workspace(workspace),
      m_graph(workspace.graph()),
      m_lookahead(ROUTE_LOOKAHEAD::of(workspace.chip().get_device()))
{
}

ROUTE_PATH ROUTE_PATH_SEARCH::find_cheapest(const ROUTE_TREE& tree, const ROUTE_REQUEST& request)
{
    return search(GOAL::CHEAPEST, tree, request);
}

ROUTE_PATH ROUTE_PATH_SEARCH::find_detour(const ROUTE_TREE& tree, const ROUTE_REQUEST& request,
                                          const ROUTE_WINDOW& window)
{
    m_window = window;
    m_expected_loss = USUAL_LOSS;
    ROUTE_PATH path = search(GOAL::DETOUR, tree, request);
    if (path.found() && path.delay < window.min()) {
        // Here the ways in are better than usual, so the detour has to go further before it turns.
        m_expected_loss = -ROUTE_WINDOW::TOLERANCE;
        open_starts(FIRST_TRY_STARTS);
        explore();
        path = best_path();
    }
    return path;
}

ROUTE_PATH ROUTE_PATH_SEARCH::find_site(const ROUTE_TREE& tree, const ROUTE_REQUEST& request,
                                        const ROUTE_WINDOW& window, const ROUTE_WINDOW& rest, const SITE_TEST& is_site)
{
    m_window = window;
    m_rest = rest;
    m_is_site = &is_site;
    return search(GOAL::SITE, tree, request);
}

ROUTE_PATH ROUTE_PATH_SEARCH::search(GOAL goal, const ROUTE_TREE& tree, const ROUTE_REQUEST& request)
{
    m_goal = goal;
    m_tree = &tree;
    m_request = request;
    m_target_tile = m_graph.get_element(request.target).get_mux_xy();
    m_entry_tile = m_graph.get_element(request.target).get_xy();
    m_steps.clear();
    m_best = {};
    if (!list_entries())
        return best_path();

    // Where nothing may be shared, a connection that has no way left is mostly walled in at its target, which going
    // back from there shows at once. The search from the tree would first go over all the free tracks that it reaches.
    if (goal == GOAL::CHEAPEST && !m_workspace.may_share() && m_best.step == NO_STEP && is_cut_off(FEW_WAYS_BACK))
        return {};

    open_starts(FIRST_TRY_STARTS);
    explore();
    // A first try that left nothing out has seen all that a second could.
    if (m_best.step == NO_STEP && (m_has_left_out || !m_open.empty()) &&
        (goal != GOAL::CHEAPEST || !is_cut_off(MOST_STEPS))) {
        open_starts(tree.nodes().size());
        m_radius = ANY_RADIUS;
        explore();
    }
    return best_path();
}

/// Tells whether no track that the search may take leads from the tree into the target's block, going back from the
/// ways in over the tracks that are open. False where that looks at more than `most_feeders`.
bool ROUTE_PATH_SEARCH::is_cut_off(int most_feeders)
{
    const uint32_t stamp = ROUTE_WORKSPACE::new_stamp();
    std::vector<GID> pending;
    for (GID entry : m_entries) {
        if (m_graph.get_element(entry).get_xy() == m_entry_tile)
            pending.push_back(entry);
    }
    for (int feeders = 0; !pending.empty();) {
        const GID element = pending.back();
        pending.pop_back();
        m_workspace.count_search_step();
        for (GID feeder : m_graph.fanin_gids(element)) {
            ROUTE_CELL& cell = m_workspace[feeder];
            if (cell.visit == stamp || cell.visit == m_entry_stamp)
                continue;
            if (m_tree->find(feeder, cell) != ROUTE_TREE::NONE || ++feeders > most_feeders)
                return false;
            if (route_is_track(m_graph.get_element(feeder)) && m_workspace.is_open(cell)) {
                cell.visit = stamp;
                pending.push_back(feeder);
            }
        }
    }
    return true;
}

/// Tells whether a search over the tracks could improve on what the tree already offers inside the block.
bool ROUTE_PATH_SEARCH::list_entries()
{
    m_entry_stamp = ROUTE_WORKSPACE::new_stamp();
    m_entries.clear();
    m_entry_delay = TIME_UNSET;
    m_entry_extra = std::numeric_limits<float>::infinity();
    if (!m_workspace.is_open_target(m_request.target))
        return false;

    add_entry(m_request.target, GID::NONE);
    for (size_t next = 0; next < m_entries.size(); ++next)
        examine_entry(m_entries[next]);
    if (m_entry_delay == TIME_UNSET)
        return false;
    return m_goal != GOAL::CHEAPEST || m_best.cost > static_cast<float>(m_entry_delay) + m_entry_extra;
}

void ROUTE_PATH_SEARCH::add_entry(GID element, GID next)
{
    ROUTE_CELL& cell = m_workspace[element];
    const ROUTE_CELL after = next == GID::NONE ? ROUTE_CELL{} : m_workspace[next];
    const float extra = after.cost + m_request.congestion_weight * m_workspace.congestion(cell);
    if (cell.visit != m_entry_stamp)
        m_entries.push_back(element);
    else if (extra >= cell.cost)
        return;
    cell.visit = m_entry_stamp;
    cell.cost = extra;
    cell.next = next;
    cell.delay = after.delay + route_branch_delay(m_graph.get_element(element));
}

void ROUTE_PATH_SEARCH::examine_entry(GID entry)
{
    const std::span<const GID> feeders = m_graph.fanin_gids(entry);
    if (std::any_of(feeders.begin(), feeders.end(), [this](GID feeder) { return can_come_from(feeder); })) {
        m_entry_delay = std::min(m_entry_delay, m_workspace[entry].delay);
        m_entry_extra = std::min(m_entry_extra, m_workspace[entry].cost);
    }
    if (m_graph.get_dev_element_from_gid(entry) == DEVICE_ELEMENT::LAB_LINE)
        return;

    for (GID feeder : feeders) {
        const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(feeder);
        if (element.is_clock_network() || route_is_track(element) || m_graph.fanin_gids(feeder).empty())
            continue;
        const ROUTE_CELL& cell = m_workspace[feeder];
        if (const int node = m_tree->find(feeder, cell); node == ROUTE_TREE::NONE) {
            if (m_workspace.is_open(cell))
                add_entry(feeder, entry);
        } else if (may_start_at(node) && m_tree->can_drive(node, entry)) {
            m_steps.push_back(start_at(node));
            arrive(static_cast<int>(m_steps.size()) - 1, entry);
        }
    }
}

/// A detour comes in over a track, so what the driver feeds directly must not lower its estimates.
bool ROUTE_PATH_SEARCH::can_come_from(GID feeder) const
{
    if (!route_is_track(m_graph.get_element(feeder)))
        return m_goal == GOAL::CHEAPEST && feeder == (*m_tree)[ROUTE_TREE::DRIVER_PIN].element;
    const ROUTE_CELL& cell = m_workspace[feeder];
    const int node = m_tree->find(feeder, cell);
    return node == ROUTE_TREE::NONE ? m_workspace.is_open(cell) : may_start_at(node);
}

bool ROUTE_PATH_SEARCH::may_start_at(int node) const
{
    if ((*m_tree)[node].element == GID::NONE || (*m_tree)[node].source != m_request.source)
        return false;
    if (m_request.first_node == ROUTE_TREE::DRIVER_PIN)
        return true;
    while (node > m_request.first_node)
        node = (*m_tree)[node].parent;
    return node == m_request.first_node;
}

ROUTE_PATH_SEARCH::STEP ROUTE_PATH_SEARCH::start_at(int node) const
{
    // The wire up to here is paid for, so its delay counts only as far as the connection is critical.
    const PICOSECONDS delay = m_tree->departure(node);
    const float refund = m_goal == GOAL::CHEAPEST ? (1 - m_request.criticality) * static_cast<float>(delay) : 0;
    return {(*m_tree)[node].element, NO_STEP, delay, -refund};
}

void ROUTE_PATH_SEARCH::open_starts(size_t most)
{
    m_track_stamp = ROUTE_WORKSPACE::new_stamp();
    m_open.clear();
    for (int node = ROUTE_TREE::DRIVER_PIN; node < m_tree->size(); ++node) {
        if (!may_start_at(node))
            continue;
        const ROUTE_TREE::NODE& start = (*m_tree)[node];
        const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(start.element);
        if (node == ROUTE_TREE::DRIVER_PIN ||
            (route_is_track(element) && start.children < element.get_fanout_limit())) {
            m_steps.push_back(start_at(node));
            m_open.push_back({priority_of(m_steps.back()), static_cast<int>(m_steps.size()) - 1});
        }
    }
    m_has_left_out = m_open.size() > most;
    if (m_has_left_out) {
        const auto kept = m_open.end() - static_cast<ptrdiff_t>(most);
        std::nth_element(m_open.begin(), kept, m_open.end());
        m_open.erase(m_open.begin(), kept);
    }
    std::make_heap(m_open.begin(), m_open.end());

    m_radius = m_goal == GOAL::CHEAPEST ? 0 : ANY_RADIUS;
    for (const OPEN_STEP& open : m_open) {
        const DYGR_ROUTE_ELEMENT& start = m_graph.get_element(step_at(open.step).element);
        m_radius = std::max(m_radius, tiles_between(start, m_target_tile) + FIRST_TRY_MARGIN);
    }
}

void ROUTE_PATH_SEARCH::explore()
{
    for (int explored = 0; !m_open.empty() && !is_settled(m_open.front(), explored);) {
        const int index = m_open.front().step;
        std::pop_heap(m_open.begin(), m_open.end());
        m_open.pop_back();

        const STEP& step = step_at(index);
        if (step.previous != NO_STEP) {
            // A track is left once. That keeps a detour from crossing itself.
            ROUTE_CELL& cell = m_workspace[step.element];
            if (std::exchange(cell.next, step.element) != GID::NONE)
                continue;
            if (m_goal == GOAL::SITE)
                consider_site(index);
        }
        expand(index);
        ++explored;
    }
}

bool ROUTE_PATH_SEARCH::is_settled(const OPEN_STEP& top, int explored) const
{
    if (m_best.step == NO_STEP)
        return explored > MOST_STEPS;
    if (explored > PATIENCE)
        return true;
    if (m_goal == GOAL::CHEAPEST)
        return m_best.cost <= top.priority;
    // The priority of a detour that still lacks delay bounds nothing, so the search just gets less choosy as it goes.
    const float least = m_goal == GOAL::DETOUR ? step_at(top.step).extra + m_entry_extra : top.priority;
    return m_best.cost <= least + CONCESSION_PER_STEP * static_cast<float>(explored);
}

void ROUTE_PATH_SEARCH::expand(int from)
{
    m_workspace.count_search_step();
    const STEP step = step_at(from);
    const int node = step.previous == NO_STEP ? m_tree->find(step.element) : ROUTE_TREE::NONE;
    for (GID next : m_graph.fanout_gids(step.element)) {
        const DYGR_ROUTE_ELEMENT& element = m_graph.get_element(next);
        const bool is_entry = element.get_xy() == m_entry_tile && m_workspace[next].visit == m_entry_stamp;
        if (!is_entry && !route_is_track(element))
            continue;
        if (node != ROUTE_TREE::NONE && !m_tree->can_drive(node, next))
            continue;
        if (is_entry)
            arrive(from, next);
        else
            reach(from, next, element);
    }
}

void ROUTE_PATH_SEARCH::reach(int from, GID track, const DYGR_ROUTE_ELEMENT& element)
{
    if (tiles_between(element, m_target_tile) > m_radius) {
        m_has_left_out = true;
        return;
    }
    ROUTE_CELL& cell = m_workspace[track];
    if (!m_workspace.is_open(cell) || (cell.users > 0 && m_tree->find(track, cell) != ROUTE_TREE::NONE))
        return;

    const STEP step{track, from, step_at(from).delay + route_branch_delay(element),
                    step_at(from).extra + m_request.congestion_weight * m_workspace.congestion(cell)};
    const float priority = priority_of(step);
    if (m_goal == GOAL::DETOUR ? is_hopeless_detour(step) : priority >= m_best.cost)
        return;
    if (cell.visit == m_track_stamp && (cell.next != GID::NONE || priority >= cell.cost))
        return;
    cell.visit = m_track_stamp;
    cell.cost = priority;
    cell.next = GID::NONE;
    m_open.push_back({priority, static_cast<int>(m_steps.size())});
    std::push_heap(m_open.begin(), m_open.end());
    m_steps.push_back(step);
}

bool ROUTE_PATH_SEARCH::is_hopeless_detour(const STEP& step) const
{
    const PICOSECONDS least_delay = step.delay + remaining(step.element) + m_entry_delay;
    return step.extra + m_entry_extra + m_window.excess_cost(least_delay) >= m_best.cost;
}

void ROUTE_PATH_SEARCH::arrive(int from, GID entry)
{
    if (m_goal == GOAL::SITE)
        return;
    if (m_goal == GOAL::DETOUR)
        return arrive_on_detour(from, entry);
    const ROUTE_CELL& cell = m_workspace[entry];
    const PICOSECONDS delay = step_at(from).delay + cell.delay;
    const float cost = static_cast<float>(delay) + step_at(from).extra + cell.cost;
    if (cost < m_best.cost)
        m_best = {cost, from, entry, delay};
}

/// The cheapest way in is the fastest, but a detour may end closer to its window over a slower one.
void ROUTE_PATH_SEARCH::arrive_on_detour(int from, GID entry)
{
    take_ways(from, {.elements = {entry}});
}

void ROUTE_PATH_SEARCH::take_ways(int from, const WAY& way)
{
    const GID element = way.elements.back();
    const PICOSECONDS delay = way.delay + route_branch_delay(m_graph.get_element(element));
    const float cost = way.cost + m_request.congestion_weight * m_workspace.congestion(m_workspace[element]);
    if (element == m_request.target) {
        const PICOSECONDS total = step_at(from).delay + delay;
        const float total_cost = m_window.miss_cost(total) + step_at(from).extra + cost;
        if (total_cost < m_best.cost)
            m_best = {total_cost, from, way.elements.front(), total, way.elements};
        return;
    }
    for (GID next : m_graph.fanout_gids(element)) {
        if (m_workspace[next].visit != m_entry_stamp || way.elements.size() == LONGEST_WAY)
            continue;
        WAY longer{way.elements, delay, cost};
        longer.elements.push_back(next);
        take_ways(from, longer);
    }
}

void ROUTE_PATH_SEARCH::consider_site(int step)
{
    const STEP& site = step_at(step);
    const float cost = priority_of(site) - m_window.drift_cost(site.delay) + m_window.miss_cost(site.delay);
    if (cost < m_best.cost && m_graph.get_element(site.element).is_hipi_site() && (*m_is_site)(site.element))
        m_best = {cost, step, GID::NONE, site.delay};
}

PICOSECONDS ROUTE_PATH_SEARCH::remaining(GID element) const
{
    return m_lookahead.estimate(m_graph.get_element(element), m_target_tile);
}

float ROUTE_PATH_SEARCH::priority_of(const STEP& step) const
{
    const PICOSECONDS ahead = remaining(step.element);
    const PICOSECONDS total = step.delay + ahead + m_entry_delay;
    const float extra = step.extra + m_entry_extra;
    switch (m_goal) {
    case GOAL::CHEAPEST: return extra + static_cast<float>(total) + (LOOKAHEAD_WEIGHT - 1) * static_cast<float>(ahead);
    case GOAL::DETOUR:
        return extra + m_window.drift_cost(total + m_expected_loss + ahead / USUAL_LOSS_DIVISOR) +
               PROGRESS_WEIGHT * static_cast<float>(ahead);
    case GOAL::SITE: break;
    }
    return extra + m_window.drift_cost(step.delay) + m_rest.excess_cost(ahead + m_entry_delay) +
           PROGRESS_WEIGHT * static_cast<float>(total + ahead);
}

ROUTE_PATH ROUTE_PATH_SEARCH::best_path() const
{
    if (m_best.step == NO_STEP)
        return {};
    ROUTE_PATH path{.delay = m_best.delay};
    int step = m_best.step;
    for (; step_at(step).previous != NO_STEP; step = step_at(step).previous)
        path.elements.push_back(step_at(step).element);
    path.start = m_tree->find(step_at(step).element);
    std::reverse(path.elements.begin(), path.elements.end());
    if (!m_best.way.empty())
        path.elements.insert(path.elements.end(), m_best.way.begin(), m_best.way.end());
    else
        for (GID element = m_best.entry; element != GID::NONE; element = m_workspace[element].next)
            path.elements.push_back(element);
    return path;
}
