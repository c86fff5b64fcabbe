#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_arcs.h"
#include "platform/netlist/cdb_atom_logical_port.h"

class VCM;

/// The arcs of the iterations that were implemented, each as it stood at the end of its iteration.
class SPAR_HISTORY {
public:
    explicit SPAR_HISTORY(const VCM& vcm) : m_vcm(vcm) {}

    /// Also the number of the iteration that is running.
    int size() const { return static_cast<int>(m_iterations.size()); }
    void save_iteration_history(const SPAR_ARCS& arcs);

    /// Null when it was no arc then, and for iteration -1. A fabric register that has since taken the place of another
    /// answers with the other's record.
    const ARC_INFO* find_arc_in_iteration(CDB_ATOM_ITERM* iterm, int iteration);
    const ARC_INFO* find_last_arc(CDB_ATOM_ITERM* iterm);

    /// For each bound, the one after which its check was last seen to be met; `present` has today's slacks. Unset where
    /// there is none.
    VODAZ::DELAY_BUDGET carried_over_budget(CDB_ATOM_ITERM* iterm, const ARC_INFO& present);

private:
    struct ITERATION {
        std::unordered_map<CDB_ATOM_LOGICAL_PORT, ARC_INFO> arcs;
        QGL_FOREST<CDB_ATOM_LOGICAL_PORT> forest;
    };

    const ARC_INFO* find_by_position(CDB_ATOM_ITERM* iterm, const ITERATION& past);
    PICOSECONDS carried_over(CDB_ATOM_ITERM* iterm, const ARC_INFO& present, PICOSECONDS ARC_INFO::*slack,
                             PICOSECONDS VODAZ::DELAY_BUDGET::*bound);

    const VCM& m_vcm;
    std::vector<ITERATION> m_iterations;
    /// A terminal is looked up in all iterations in a row, so the last forest that the editor gave is kept.
    CDB_ATOM_ITERM* m_group_member = nullptr;
    SPAR_ARCS::FOREST m_group;
};
