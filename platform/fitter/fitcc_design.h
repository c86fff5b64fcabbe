#pragma once

#include "platform/core/files.h"
#include "platform/inert/design_bookkeeping.h"
#include "platform/placement/location_constraints.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class HDB_INSTANCE_NAME;

/// The fitter's view of the design: atoms by id, and where they may stand.
class FITCC_DESIGN : public FITCC_DESIGN_BOOKKEEPING {
public:
    explicit FITCC_DESIGN(CDB_CHIP_DB_ENTRY& chip) : m_chip(chip) {}

    /// A digest of the netlist, without placement.
    uint64_t get_cookie() const;
    /// Null when no live atom has that id.
    CDB_ATOM_NODE* get_cdb_atom_node(ATOM_ID id) const;

    // Edits. Like those of AMM_ATOM_MOD_UTILITY, they leave no stale route behind.

    /// Brings a removed atom back. An atom is part of the design from its creation, so a live one is left alone.
    void insert_atom(CDB_ATOM_NODE* atom);
    /// The atom stays readable.
    void delete_atom(CDB_ATOM_NODE* atom);
    void insert_fanout(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm);
    void break_connection_between_iterm_and_oterm(CDB_ATOM_ITERM* iterm);
    /// A new name beside `base`.
    HDB_INSTANCE_NAME* create_unique_synthesized_name(const HDB_INSTANCE_NAME* base, std::string_view suffix) const;

    // Location constraints

    const FMAIN_LOCATION_CONSTRAINT& get_atom_location_constraint(ATOM_ID id) const;
    /// Its constraint, in which a placed atom that has no locked one is locked to its site.
    FMAIN_LOCATION_CONSTRAINT get_pre_or_post_fit_location_constraint(ATOM_ID id) const;
    /// Two atoms cannot share a site, so a constraint to one site is copied as its tile.
    bool copy_atom_location_constraints(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to);
    void clear_atom_constraints(const CDB_ATOM_NODE* atom);
    bool clear_existing_location_constraints();
    /// Turns the LOCATION and REGION assignments into constraints. False, with an error message, for one that the
    /// device cannot meet.
    bool load_atom_information_which_requires_basic_information_load();
    /// The same for the regions alone: locked constraints stay as they are.
    bool reload_region_constraints();
    /// What holds for one cell of these chains is passed on to the others, now and whenever assignments are loaded.
    void set_chains(std::vector<std::vector<ATOM_ID>> chains);

    // Debug dumps. A file that cannot be written is passed over.

    void dump_current_atom_netlist_to_atm_file(const FIO_PATH& path) const;
    void dump_locations_annotated_on_atoms(const FIO_PATH& path) const;
    void dump_user_location_constraints(const FIO_PATH& path) const;

private:
    CDB_ATOM_NETLIST& netlist() const;
    void propagate_chain_constraints();

    CDB_CHIP_DB_ENTRY& m_chip;
    std::vector<std::vector<ATOM_ID>> m_chains;
};
