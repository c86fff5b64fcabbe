#pragma once

#include "platform/engines/router/delay_budget.h"

#include <algorithm>

/// A delay budget as the searches use it: with both bounds present, and a cost in picoseconds for missing it.
///
/// Falling short of the minimum is worst, since it leaves a hold violation. Above the minimum less delay is better,
/// because whatever is added beyond need is taken from setup.
class ROUTE_WINDOW {
public:
    /// A route this close above the minimum is as good as any.
    static constexpr PICOSECONDS TOLERANCE = 20;

    ROUTE_WINDOW() = default;
    explicit ROUTE_WINDOW(const VODAZ::DELAY_BUDGET& budget)
        : m_min(is_known_time(budget.min) ? std::clamp(budget.min, 0, ENDLESS) : 0),
          m_max(is_known_time(budget.max) ? std::clamp(budget.max, m_min, ENDLESS) : ENDLESS)
    {
    }

    PICOSECONDS min() const { return m_min; }
    PICOSECONDS max() const { return m_max; }
    bool has_min() const { return m_min > 0; }

    /// For two segments in a row.
    void extend(const ROUTE_WINDOW& next)
    {
        m_min = std::min(m_min + next.m_min, ENDLESS);
        m_max = std::min(m_max + next.m_max, ENDLESS);
    }
    /// For two sinks on one pin.
    void narrow(const ROUTE_WINDOW& other)
    {
        m_min = std::max(m_min, other.m_min);
        m_max = std::max(m_min, std::min(m_max, other.m_max));
    }

    bool is_violated_by(PICOSECONDS delay) const { return delay < m_min || delay > std::max(m_max, m_min + TOLERANCE); }

    float excess_cost(PICOSECONDS delay) const
    {
        const PICOSECONDS needless = has_min() ? std::max(delay - m_min - TOLERANCE, 0) : 0;
        return static_cast<float>(needless + std::max(delay - m_max, 0));
    }
    /// For a route that is not finished, and can still make up for what it lacks.
    float drift_cost(PICOSECONDS delay) const
    {
        return delay < m_min ? DRIFT_WEIGHT * static_cast<float>(m_min - delay) : excess_cost(delay);
    }
    float miss_cost(PICOSECONDS delay) const
    {
        return delay < m_min ? SHORTFALL_COST + SHORTFALL_WEIGHT * static_cast<float>(m_min - delay)
                             : excess_cost(delay);
    }

private:
    /// Beyond any route, and small enough to be summed.
    static constexpr PICOSECONDS ENDLESS = 1'000'000;
    static constexpr float DRIFT_WEIGHT = 0.5F;
    static constexpr float SHORTFALL_COST = 300;
    static constexpr float SHORTFALL_WEIGHT = 4;

    PICOSECONDS m_min = 0;
    PICOSECONDS m_max = ENDLESS;
};
