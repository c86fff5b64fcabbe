#pragma once

#include "platform/core/ids.h"

#include <vector>

/// Makes the timer see the design as retiming would leave it. Moving a register across logic shifts time between the
/// paths on its two sides, as clock skew does; so each register that could move gets the skew that evens them out, as a
/// delay on its clock edge.
class TDC_SKEW_SCHEDULER {
public:
    /// Finds the registers that could move.
    void collect_registers();
    /// Spends more rounds on evening out long pipelines.
    void enable_slack_balancing() { m_rounds = THOROUGH_ROUNDS; }
    void annotate_skews() const;
    /// Sets their skews back to 0.
    void release();

private:
    static constexpr int USUAL_ROUNDS = 6;
    static constexpr int THOROUGH_ROUNDS = 24;

    std::vector<ATOM_ID> m_registers;
    int m_rounds = USUAL_ROUNDS;
};
