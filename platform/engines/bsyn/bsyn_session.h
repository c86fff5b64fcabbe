#pragma once

#include "platform/engines/editor/vcm.h"

#include <functional>

/// The timing of the whole design, as post-fit synthesis judges an edit by it.
struct BSYN_TIMING {
    PICOSECONDS worst_setup = TIME_UNSET;
    /// The squares of how far the endpoints stay below the target. It falls when any of the worst paths gains, also
    /// while another just as bad remains.
    int64_t setup_pressure = 0;
    /// 0 when hold is met.
    PICOSECONDS worst_hold_violation = 0;
    int64_t total_hold_violation = 0;

    static BSYN_TIMING measure(PICOSECONDS setup_target);

    bool is_no_worse_than(const BSYN_TIMING& before) const;
    bool is_better_than(const BSYN_TIMING& before) const
    {
        return is_no_worse_than(before) && setup_pressure < before.setup_pressure;
    }
};

enum class BSYN_DEMAND { BETTER_SETUP, NO_WORSE_TIMING };

/// Tries edits on the routed design: each is implemented and measured, and taken back unless it pays.
class BSYN_SESSION {
public:
    using PERMISSION = std::function<bool(const CDB_ATOM_NODE*)>;
    /// Makes the edit, and may fill in how it is to be routed. False gives it up.
    using EDIT = std::function<bool(VCM_IMPLEMENT_ARGS&)>;

    explicit BSYN_SESSION(PERMISSION may_change);

    VCM& editor() { return m_editor; }
    bool may_change(const CDB_ATOM_NODE* atom) const { return atom->is_live() && m_may_change(atom); }

    /// `is_acceptable` is a further test of the implemented edit.
    bool try_edit(BSYN_DEMAND demand, const EDIT& edit, const std::function<bool()>& is_acceptable = {});
    /// The same for work that does its own placing and routing.
    bool try_step(const std::function<bool()>& step);

    /// Offers the data inputs on the worst setup paths, worst first, for as long as each is still on one. `attempt`
    /// tells whether it kept an edit; the answer is how often. The effort has a fixed bound.
    int improve_critical_inputs(const std::function<bool(CDB_ATOM_ITERM*)>& attempt);

private:
    void aim();
    bool keep_if(BSYN_DEMAND demand);
    bool is_critical(const CDB_ATOM_ITERM* iterm) const;
    std::vector<CDB_ATOM_ITERM*> find_critical_inputs() const;

    PERMISSION m_may_change;
    VCM m_editor{VCM_STATE::ROUTED};
    PICOSECONDS m_setup_target = 0;
    BSYN_TIMING m_timing;
    int m_trials = 0;
};
