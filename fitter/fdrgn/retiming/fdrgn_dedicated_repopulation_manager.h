#pragma once

#include "platform/fitter/rtm_env.h"

class FITCC_ENV;

/// Chooses the core registers of periphery transfers that are to be fabric registers, and has the retiming engine put
/// them next to their periphery blocks. It serves one run.
class FDRGN_DEDICATED_REPOPULATION_MANAGER {
public:
    explicit FDRGN_DEDICATED_REPOPULATION_MANAGER(FITCC_ENV* env);

    bool run();
    /// False when a register has conflicting assignments, and then nothing is depopulated.
    bool depopulate();
    bool repopulate();

private:
    enum class STATUS {
        NOT_A_CANDIDATE,
        SECONDARY_SIGNAL,
        DISCONNECTED,
        MULTIPLE_FANOUT,
        BOUNDARY_CROSSING,
        CONFLICTING_ASSIGNMENTS,
        DEPOPULATE
    };

    /// A chosen register, and the terminal of the periphery at the other end.
    template <class TERMINAL>
    struct TRANSFER {
        CDB_ATOM_NODE* reg;
        const TERMINAL* periphery;
    };

    STATUS check_core_ff(CDB_ATOM_NODE* atom);
    std::optional<STATUS> check_assignments(const CDB_ATOM_NODE* reg) const;
    /// None when these rules do not decide.
    std::optional<STATUS> check_p2c(CDB_ATOM_NODE* reg);
    STATUS check_assigned_p2c(CDB_ATOM_NODE* reg, const CDB_ATOM_OTERM* source);
    STATUS choose_p2c(CDB_ATOM_NODE* reg, const CDB_ATOM_OTERM* source);
    STATUS check_c2p(CDB_ATOM_NODE* reg);
    STATUS check_c2p_destination(CDB_ATOM_NODE* reg, const CDB_ATOM_ITERM* destination);
    std::vector<const CDB_ATOM_ITERM*> find_c2p_destinations(const CDB_ATOM_NODE* reg) const;

    static void print_refusals(const std::map<STATUS, RTM_UTILITY::ATOMS>& refused);
    template <class... ARGS>
    void trace(std::string_view format, const ARGS&... arguments) const;
    void trace_transfer(std::string_view format, const CDB_ATOM_NODE* periphery, const CDB_ATOM_NODE* core) const;

    bool m_verbose;
    FITCC_ENV* m_env;
    // In netlist order.
    RTM_UTILITY::ATOMS m_depop_atoms;
    std::vector<TRANSFER<CDB_ATOM_OTERM>> m_p2c_candidates;
    std::vector<TRANSFER<CDB_ATOM_ITERM>> m_c2p_candidates;
};
