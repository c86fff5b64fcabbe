#pragma once

#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_clocks.h"
#include "fitter/fdrgn/export.h"
#include "platform/fitter/fitcc_rdb_table.h"

#include <memory>

class FITCC_ENV;

/// A MAC, or the other kind of atom that takes a DSP location.
inline bool fdrgn_is_dsp_atom(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac() || atom->is(ATOM_TYPE::DSP_PRIME);
}

/// Makes one MAC of two that each use one narrow multiplier: the kept one takes the absorbed one in as its second.
/// In every family that is the only kind of merge, so a DSP location never holds more than a pair.
class FDRGN_EXPORT FDRGN_QDSP_MERGE_UTIL_INTERFACE {
public:
    using MODES = std::pair<MAC_MODE, MAC_MODE>;

    /// The variant of the fit's family.
    static std::unique_ptr<FDRGN_QDSP_MERGE_UTIL_INTERFACE> create(FITCC_ENV* env);
    /// Adds the merges to the fit report.
    virtual ~FDRGN_QDSP_MERGE_UTIL_INTERFACE();

    MAC_MODE get_mergeable_mode_of_atom(const CDB_ATOM_NODE* atom) const;
    static double get_dsp_usage_of_atom(const CDB_ATOM_NODE* atom);

    // In both, the first atom is the one that is kept, unless the second feeds its scan input.

    /// `modes` saves asking for them again.
    bool can_merge_mac_atoms(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* second,
                             std::optional<MODES> modes = {}) const;
    void merge_mac_atoms(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second, MAC_MODE mode);

protected:
    /// All that differs between the families.
    struct RULES {
        FDRGN_QDSP_CLOCKING clocking;
        bool compares_clear_types;
        bool scan_link_replaces_y_port;
    };

    FDRGN_QDSP_MERGE_UTIL_INTERFACE(FITCC_ENV* env, RULES rules);

private:
    bool check_for_unsupported_mac_features(const CDB_ATOM_NODE* mac) const;
    bool check_misc_mac_settings(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const;
    void move_mac_data_input_and_output_for_18x18_full(CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed);
    void move_fanouts(CDB_ATOM_NODE* absorbed, OUTPUT_PORT from, CDB_ATOM_NODE* kept, OUTPUT_PORT to);
    /// The readers of the absorbed atom's input registers read the kept atom's registers that take their inputs over.
    void move_observable_ports(CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed);
    void move_observable_port(INPUT_PORT from, INPUT_PORT to, CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed,
                              unsigned short stage);
    void internalize_scan_link(CDB_ATOM_NODE* kept, CDB_ATOM_NODE* absorbed);
    void inherit_location_constraint(const CDB_ATOM_NODE* kept, const CDB_ATOM_NODE* absorbed) const;

    FITCC_ENV* m_env;
    RULES m_rules;
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_atom_mod_utility;
    FITCC_RDB_TABLE m_rdb_table;
};

class FDRGN_EXPORT FDRGN_QDSP_MERGE_UTIL_VH final : public FDRGN_QDSP_MERGE_UTIL_INTERFACE {
public:
    explicit FDRGN_QDSP_MERGE_UTIL_VH(FITCC_ENV* env);
};

class FDRGN_EXPORT FDRGN_QDSP_MERGE_UTIL_KR final : public FDRGN_QDSP_MERGE_UTIL_INTERFACE {
public:
    explicit FDRGN_QDSP_MERGE_UTIL_KR(FITCC_ENV* env);
};

class FDRGN_EXPORT FDRGN_QDSP_MERGE_UTIL_QZ final : public FDRGN_QDSP_MERGE_UTIL_INTERFACE {
public:
    explicit FDRGN_QDSP_MERGE_UTIL_QZ(FITCC_ENV* env);
};
