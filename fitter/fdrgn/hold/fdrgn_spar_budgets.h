#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_state.h"

/// Turns the slack that an arc was allocated into the window of delay that its new route should fall into.
class SPAR_BUDGET_RULES {
public:
    SPAR_BUDGET_RULES(const SPAR_SETTINGS& settings, int iteration, float budget_scale)
        : m_settings(settings), m_iteration(iteration), m_budget_scale(budget_scale)
    {
    }

    /// `last` is the arc's most recent earlier record, if it has one. A bound that the arc has already stays.
    PICOSECONDS minimum_for(const ARC_INFO& arc, const ARC_INFO* last) const;
    PICOSECONDS maximum_for(const ARC_INFO& arc, const ARC_INFO* last) const;
    /// Raises the maximum until the router has a window that it can hit.
    VODAZ::DELAY_BUDGET widen(VODAZ::DELAY_BUDGET budget) const;

private:
    PICOSECONDS without_noise(PICOSECONDS delay, std::string_view bound) const;
    PICOSECONDS usable(PICOSECONDS slack) const;
    PICOSECONDS hold_guardband() const;
    void trace(std::string_view format, const auto&... arguments) const;

    const SPAR_SETTINGS& m_settings;
    int m_iteration;
    float m_budget_scale;
};

/// Compares the timer's delays with the router's, or replaces them, as the settings say.
void get_existing_vodaz_delays(SPAR_STATE& spar);
void calculate_delay_budgets(SPAR_STATE& spar);
/// For each leaf of the forest, the budgets from its root down.
VODAZ::DELAY_BUDGETS collect_path_delay_budgets(SPAR_ARCS& arcs);
void record_achieved_vodaz_delays(SPAR_STATE& spar, const VODAZ::IR_RESULT& result);
