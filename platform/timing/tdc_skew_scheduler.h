#pragma once

#include "platform/core/ids.h"

#include <vector>

/// Makes the timer see the design as retiming would leave it. Moving a register across logic shifts time between the
/// paths on its two sides, as clock skew does; so each register that could move gets the skew that evens them out, as a
/// delay on its clock edge.
class TDC_SKEW_SCHEDULER {
public:
    struct SETTINGS {
        /// Spend more rounds on evening out long pipelines.
        bool balance_slack = false;
        /// Give no register more skew than retiming usually delivers.
        bool limit_skew = true;
        /// Go on from the skews that the last run left, rather than from none.
        bool start_from_present = true;
        /// Only what a detour of the clock route could add: a clock edge is delayed, never made earlier.
        bool router_mode = false;
    };

    /// Finds the registers that could move.
    void collect_registers();
    const SETTINGS& get_settings() const { return m_settings; }
    void set_settings(const SETTINGS& settings) { m_settings = settings; }
    void enable_slack_balancing() { m_settings.balance_slack = true; }
    void annotate_skews() const;
    /// Sets their skews back to 0.
    void release();

private:
    SETTINGS m_settings;
    std::vector<ATOM_ID> m_registers;
};
