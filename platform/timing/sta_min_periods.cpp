#include "platform/timing/sta_min_periods.h"

#include <algorithm>

STA_MIN_PERIODS::STA_MIN_PERIODS(STA_ANALYSIS& analysis, const TDB_CORNER_MANAGER& corners)
    : m_analysis(analysis), m_corners(corners)
{
}

std::map<int, PICOSECONDS> STA_MIN_PERIODS::get()
{
    const STA_ANALYSIS::ENDPOINT_CHANGES changes = m_analysis.take_endpoint_changes();
    // Choosing corners changes which slacks exist without changing any times, so the analysis cannot tell of it.
    if (changes.all || corners_with_setup() != m_counted_corners)
        start_again();
    else
        for (const TDB_NODE* keeper : changes.keepers)
            look_again(*keeper);

    std::map<int, PICOSECONDS> periods;
    for (const auto& [clock, counts] : m_by_clock)
        if (!counts.empty())
            periods.emplace(clock, counts.rbegin()->first);
    return periods;
}

PER_CORNER<bool> STA_MIN_PERIODS::corners_with_setup() const
{
    PER_CORNER<bool> corners{};
    for (const TDB_CORNER corner : TDB_CORNERS)
        corners[index_of(corner)] = m_corners.analyses(corner, true);
    return corners;
}

void STA_MIN_PERIODS::start_again()
{
    m_counted_corners = corners_with_setup();
    m_needs.clear();
    m_by_clock.clear();
    for (const TDB_NODE* keeper : m_analysis.get_graph().keepers())
        look_again(*keeper);
}

void STA_MIN_PERIODS::look_again(const TDB_NODE& keeper)
{
    if (const auto kept = m_needs.find(&keeper); kept != m_needs.end()) {
        count(kept->second, -1);
        m_needs.erase(kept);
    }
    if (!m_analysis.get_graph().is_in_use(keeper) || keeper.fanin().empty())
        return;
    NEEDS needs = find_needs(keeper);
    if (needs.empty())
        return;
    count(needs, 1);
    m_needs.emplace(&keeper, std::move(needs));
}

STA_MIN_PERIODS::NEEDS STA_MIN_PERIODS::find_needs(const TDB_NODE& keeper)
{
    const std::vector<STA_CLOCK>& clocks = m_analysis.get_rules().get_clocks();
    NEEDS needs;
    m_analysis.visit_slacks(keeper, STA_SCOPE::only(STA_CHECK::SETUP), [&](const STA_PATH_SLACK& path) {
        if (path.head.clock != path.tail.clock)
            return;
        const int64_t allowed = path.relation.edge_to_edge;
        const int64_t needed =
            ((allowed - path.slack.slack) * clocks[path.head.clock - 1U].period + allowed - 1) / allowed;
        const auto period = static_cast<PICOSECONDS>(std::clamp<int64_t>(needed, 1, TIME_UNSET));
        const auto same_clock = std::ranges::find(needs, int{path.head.clock}, &std::pair<int, PICOSECONDS>::first);
        if (same_clock == needs.end())
            needs.emplace_back(path.head.clock, period);
        else
            same_clock->second = std::max(same_clock->second, period);
    });
    return needs;
}

void STA_MIN_PERIODS::count(const NEEDS& needs, int step)
{
    for (const auto& [clock, period] : needs) {
        std::map<PICOSECONDS, int>& counts = m_by_clock[clock];
        if ((counts[period] += step) == 0)
            counts.erase(period);
    }
}
