#pragma once

#include "fitter/fdrgn/export.h"

#include <unordered_set>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_RE_ROUTING_MODIFIER;
class CMP_FACADE;
class FITCC_DESIGN;
class FITCC_ENV;

/// What one early retiming flow does, in this order.
struct FDRGN_EARLY_RETIMING_STEPS {
    bool remove_ce_aclr = false; ///< An experiment for developers: it changes the logic.
    bool duplicate_registers = false;
    bool run_retimer = false;
};

/// The fitter's side of retiming. To depopulate a register is to make it an unplaced fabric register, and to repopulate
/// it is to give it a site on its route. Each group of operations is defined in the file that it names.
class FDRGN_EXPORT FDRGN_RETIMER {
public:
    using ATOMS = std::vector<CDB_ATOM_NODE*>;
    using ITERM_SET = std::unordered_set<const CDB_ATOM_ITERM*>;

    FDRGN_RETIMER() = delete;

    // fdrgn_retimer.cpp

    /// Depopulates the registers that the engine chooses. True also when it is skipped.
    static bool depopulate_netlist_for_retiming_flow(CMP_FACADE* cmp, FITCC_ENV* env);
    /// Appends the registers that it would choose.
    static bool collect_candidate_list(CMP_FACADE* cmp, FITCC_ENV* env, ATOMS& candidates);
    /// Repopulates after routing. With `family_gate` the family decides whether it runs, and without it a setting.
    static bool retimer_prep_update_netlist_for_depopulation(bool family_gate, FITCC_ENV* env);
    /// Files the table of registers that retiming cannot move. Always true.
    static bool generate_tessel_reg_restriction_report(FITCC_ENV* env);

    /// Puts the transfer registers that have an assignment for it on the fabric sites next to their periphery blocks.
    static bool dedicated_depop_repop_for_p2c2p_hipi(FITCC_ENV* env);
    /// The same for the registers that are marked UIB_ESRAM_C2P_ORIG.
    static void dedicated_repopulate_uib_esram_c2p_core_atoms(FITCC_ENV* env, CDB_RE_ROUTING_MODIFIER& modifier);

    // fdrgn_early_retiming.cpp

    /// Retimes the unplaced netlist, if the fit allows it.
    static bool run_prefit_early_retiming_flow(FITCC_ENV* env);
    /// The sets go to the engine as they are.
    static bool run_early_retiming_flow(FITCC_ENV* env, const ITERM_SET& enables, const ITERM_SET& clears,
                                        bool& is_timing_rebuilt, FDRGN_EARLY_RETIMING_STEPS steps);
    /// Tells the design of the registers that early retiming made. The design here keeps no tables of its own beside
    /// the netlist, so nothing that a fit shows changes with it.
    static void update_atoms_after_early_retime(FITCC_DESIGN* design, ATOMS& new_atoms, bool is_retimed);
    static void dup_regs_for_retiming(FITCC_ENV* env);

    // fdrgn_force_depop.cpp

    /// Depopulates the data registers of LUTRAMs, and those that the user has assigned to the fabric.
    static bool force_depop_ffs_for_hipi(FITCC_ENV* env);

    // fdrgn_hipi_merge.cpp

    /// Merges equivalent unplaced fabric registers, so that repopulation has fewer to place.
    static void retimer_merge_hipis(FITCC_ENV* env);
};
