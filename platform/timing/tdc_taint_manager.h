#pragma once

#include "platform/netlist/cdb_observer.h"

#include <set>

/// Which atoms have changed since the fit last asked for timing. Changes of netlist and placement taint by themselves;
/// edits of the routing do not. The timer does not depend on it: it tells the stages whether there is work to redo.
class TDC_ATOM_NETLIST_TAINT_MANAGER : private CDB_OBSERVER {
public:
    bool tdc_reflects_atom_netlist_exactly() const { return !m_is_all_tainted && m_tainted.empty(); }
    bool is_whole_netlist_tainted() const { return m_is_all_tainted; }
    const std::set<ATOM_ID>& get_set_of_tainted_atom_ids() const { return m_tainted; }

    void taint_atom(ATOM_ID id) { m_tainted.insert(id); }
    void taint_whole_netlist() { m_is_all_tainted = true; }
    void clear_tainted_atom_ids() { m_tainted.clear(); }
    /// Forgets every taint.
    void indicate_tdc_reflects_atom_netlist_exactly();

private:
    void note(const CDB_ATOM_NODE& atom);
    void on_atom_added(CDB_ATOM_NODE& atom) override { note(atom); }
    void on_atom_removed(CDB_ATOM_NODE& atom) override { note(atom); }
    void on_atom_changed(CDB_ATOM_NODE& atom) override { note(atom); }
    void on_atom_moved(CDB_ATOM_NODE& atom, GID) override { note(atom); }
    void on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM*) override;
    void on_design_replaced() override;

    std::set<ATOM_ID> m_tainted;
    bool m_is_all_tainted = true;
};

/// Never null. It starts with the whole netlist tainted.
TDC_ATOM_NETLIST_TAINT_MANAGER* tdc_get_atom_netlist_taint_manager();
