#pragma once

#include "platform/placement/location_constraints.h"
#include "platform/routing/cdb_re_routing.h"
#include "platform/routing/preserved_slacks.h"

class DEV_DEVICE;
class PLACE_DB;

/// The design as one chip: what the timer and the engines work on. At most one exists at a time.
class CDB_CHIP_DB_ENTRY {
public:
    /// Null while no design is loaded, or while the loaded one is hidden.
    static CDB_CHIP_DB_ENTRY* get();
    /// A design that is kept out of sight, for a later load to take up, is loaded for nobody meanwhile.
    static void set_hidden(bool is_hidden);

    explicit CDB_CHIP_DB_ENTRY(const DEV_DEVICE& device);
    ~CDB_CHIP_DB_ENTRY();

    const DEV_DEVICE& get_device() const { return m_device; }

    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_netlist; }
    /// Makes `top` the design: attaches routing and placement to it, ends the journal's history and tells the
    /// observers. For the netlist that already is the design it only attaches the views again, and keeps the history.
    /// The netlist must live until another, or null, takes its place or the entry is destroyed.
    void set_atom_netlist(CDB_ATOM_NETLIST* top);

    CDB_RE_ROUTING& get_routing() { return m_routing; }
    const CDB_RE_ROUTING& get_routing() const { return m_routing; }
    bool has_routing_information() const { return !m_routing.empty(); }
    PLACE_DB& get_place_db() const { return *m_place_db; }
    PLACE_CONSTRAINTS& get_constraints() { return m_constraints; }
    const PLACE_CONSTRAINTS& get_constraints() const { return m_constraints; }

    /// Hold repair leaves these for later fits; snapshots keep them. Not journaled.
    CDB_RE_PRESSLACK_CONTAINER& get_preserved_router_slacks() { return m_router_slacks; }
    const CDB_RE_PRESSLACK_CONTAINER& get_preserved_router_slacks() const { return m_router_slacks; }
    CDB_RE_PRESSLACK_CONTAINER& get_preserved_slacks_on_routing_hidden_by_bbic() { return m_hidden_slacks; }

private:
    const DEV_DEVICE& m_device;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    CDB_RE_ROUTING m_routing;
    std::unique_ptr<PLACE_DB> m_place_db;
    PLACE_CONSTRAINTS m_constraints;
    CDB_RE_PRESSLACK_CONTAINER m_router_slacks;
    CDB_RE_PRESSLACK_CONTAINER m_hidden_slacks;
};
