#pragma once

#include "platform/timing/sta_analysis.h"

#include <map>
#include <unordered_map>

/// By clock id, the least period at which the paths within the clock meet setup at every analysed corner. A path
/// between its two edges keeps its share of the period.
///
/// Each endpoint's needs are kept, and looked at again only where the analysis says its slacks may have changed, so
/// that the summary after an edit costs what the edit changed rather than a walk over every endpoint.
class STA_MIN_PERIODS {
public:
    /// Both must outlive it.
    STA_MIN_PERIODS(STA_ANALYSIS& analysis, const TDB_CORNER_MANAGER& corners);

    std::map<int, PICOSECONDS> get();

private:
    /// By clock: what one endpoint needs of the period.
    using NEEDS = std::vector<std::pair<int, PICOSECONDS>>;

    PER_CORNER<bool> corners_with_setup() const;
    void start_again();
    void look_again(const TDB_NODE& keeper);
    NEEDS find_needs(const TDB_NODE& keeper);
    void count(const NEEDS& needs, int step);

    STA_ANALYSIS& m_analysis;
    const TDB_CORNER_MANAGER& m_corners;
    PER_CORNER<bool> m_counted_corners{}; ///< Those with setup checks when the needs were found.
    std::unordered_map<const TDB_NODE*, NEEDS> m_needs;
    /// By clock, how many endpoints need each period.
    std::map<int, std::map<PICOSECONDS, int>> m_by_clock;
};
