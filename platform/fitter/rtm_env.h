#pragma once

#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cdb_atom_node.h"

#include <map>
#include <unordered_set>

class AMM_ATOM_MOD_UTILITY;
class CDB_RE_ROUTING_MODIFIER;
class CMP_FACADE;
class RDB_TABLE_OBJECT;
class TDC_ATOM_NETLIST_TAINT_MANAGER;

// The interface of the retiming engine, which is a library of its own that is loaded by name.

enum class RTM_OPTION {
    EXPAND_LABS = 0,         ///< The registers of LABs may be used as well as those of the fabric.
    HOLD_REPAIR_FOLLOWS = 1, ///< The run is the retime stage, and the finalize stage will repair hold.
    HOLD_IS_REPAIRED = 2,    ///< The run comes after hold repair, which it must not undo.
};

/// What the engine is given to work on.
class RTM_ENV {
public:
    virtual ~RTM_ENV() = default;

    virtual CMP_FACADE* get_cmp() const = 0;
    virtual CDB_ATOM_NETLIST* get_atom_netlist() const = 0;
    /// The engine makes its netlist edits through this, so that they are reported.
    virtual AMM_ATOM_MOD_UTILITY* get_atom_mod_utility() const = 0;
    virtual bool get_option(RTM_OPTION option) const = 0;
    virtual bool copy_atom_location_constraints(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) = 0;
};

/// The engine, for one environment, which must outlive it. Every operation keeps the design's function.
class RTM_UTILITY {
public:
    using ATOMS = std::vector<CDB_ATOM_NODE*>;
    using ITERM_SET = std::unordered_set<const CDB_ATOM_ITERM*>;
    /// For a register, the pin of the periphery block at the other end of its transfer.
    using PERIPHERY_PINS = std::map<ATOM_ID, GID>;

    virtual ~RTM_UTILITY() = default;

    /// Retimes the unplaced netlist and appends the atoms that it made or changed. The sets hold enable and
    /// asynchronous-clear inputs that the caller has singled out.
    virtual bool early_retime(const ITERM_SET& enables, const ITERM_SET& clears, ATOMS& new_atoms) = 0;
    /// Retimes the routed design, and leaves it routed.
    virtual bool run_retiming() = 0;

    /// Turns the registers that can do without a LAB into unplaced fabric registers.
    virtual bool depopulate_netlist(TDC_ATOM_NETLIST_TAINT_MANAGER* taint) = 0;
    virtual bool collect_depopulation_candidates(TDC_ATOM_NETLIST_TAINT_MANAGER* taint, ATOMS& candidates) = 0;
    virtual void fill_register_restriction_table(RDB_TABLE_OBJECT* table) = 0;
    virtual bool force_depopulate(const ATOMS& registers, TDC_ATOM_NETLIST_TAINT_MANAGER* taint) = 0;

    /// Comes before any repopulation.
    virtual void prepare_repopulation() = 0;
    /// Gives every unplaced fabric register a site on its route, and appends the copies that this took.
    virtual bool repopulate(ATOMS& new_atoms) = 0;
    /// Puts transfer registers on the sites nearest to their periphery pins.
    virtual bool repopulate_dedicated(const ATOMS& from_periphery, const PERIPHERY_PINS& source_pins,
                                      const ATOMS& to_periphery, const PERIPHERY_PINS& destination_pins) = 0;
    /// Places these registers, and answers the atoms that it made.
    virtual ATOMS repopulate_core_atoms(const ATOMS& candidates, CDB_RE_ROUTING_MODIFIER& modifier) = 0;

    /// Appends the corners that the retimer optimizes.
    virtual void get_timing_models(std::vector<TDB_CORNER>& models) const = 0;
};

inline constexpr const char* RTM_LIBRARY = "rtm";
inline constexpr const char* RTM_FACTORY_NAME = "rtm_utility_factory";

/// The type of the library's one export, which has C linkage. The caller owns the result.
using RTM_UTILITY_FACTORY = RTM_UTILITY*(RTM_ENV* env);
