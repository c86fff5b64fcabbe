#pragma once

#include <string>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class FITCC_ENV;

// The fitter's checks of its own work. Each posts an error message for every fault that it finds, and changes nothing.

/// No connection leads to a removed atom, and from the routed snapshot on, every connection is routed.
class FSAC_NETLIST_CHECK_OP {
public:
    explicit FSAC_NETLIST_CHECK_OP(const FITCC_ENV* env) : m_env(env) {}
    bool netlist_is_ok() const;

private:
    const FITCC_ENV* m_env;
};

/// Every logic cell fits a logic element by itself.
class FITCC_CHECK_LCELL_LEGALITY_OP {
public:
    explicit FITCC_CHECK_LCELL_LEGALITY_OP(const FITCC_ENV* env) : m_env(env) {}
    bool check_netlist_lcells_prefit() const;

private:
    const FITCC_ENV* m_env;
};

/// Every placed LUTRAM stands in a legal LAB.
class FITCC_CHECK_LUTRAM_LEGALITY_OP {
public:
    explicit FITCC_CHECK_LUTRAM_LEGALITY_OP(const FITCC_ENV* env) : m_env(env) {}
    bool check() const;

private:
    const FITCC_ENV* m_env;
};

/// Every DSP block has a site that its constraints allow, and stands on one if it is placed.
class FITCC_MAC_LOCATION_CHECK {
public:
    /// `stage` names the moment of the check in its messages.
    static bool check_legality(const FITCC_ENV* env, std::string_view stage);
};

/// The same for memory slices.
class FSAC_RAM_LOCATION_CHECK {
public:
    static bool check_legality(const FITCC_ENV* env);
};

/// The independent design checker, for the current snapshot.
class FITCC_POST_FIT_CHECKER {
public:
    explicit FITCC_POST_FIT_CHECKER(const FITCC_ENV* env) : m_env(env) {}
    bool run_legality_checks() const;

private:
    const FITCC_ENV* m_env;
};

/// No two atoms are assigned to one site.
bool cut_validate_location_assignments(const FITCC_ENV* env);

/// Every parameter lies in the range that the atom's kind allows.
bool cut_legality_check_atom(const CDB_ATOM_NODE* atom);
bool cut_legality_check_atom_netlist(const CDB_ATOM_NETLIST& netlist);

/// Every register has its output. Posts nothing.
bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST& netlist);
