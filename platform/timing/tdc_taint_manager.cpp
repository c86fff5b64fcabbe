#include "platform/timing/tdc_taint_manager.h"

#include "platform/netlist/cdb_atom_node.h"

void TDC_ATOM_NETLIST_TAINT_MANAGER::indicate_tdc_reflects_atom_netlist_exactly()
{
    m_tainted.clear();
    m_is_all_tainted = false;
}

void TDC_ATOM_NETLIST_TAINT_MANAGER::note(const CDB_ATOM_NODE& atom)
{
    if (!m_is_all_tainted)
        taint_atom(atom.get_id());
}

void TDC_ATOM_NETLIST_TAINT_MANAGER::on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM*)
{
    note(*iterm.get_my_node());
}

void TDC_ATOM_NETLIST_TAINT_MANAGER::on_design_replaced()
{
    m_tainted.clear();
    m_is_all_tainted = true;
}

TDC_ATOM_NETLIST_TAINT_MANAGER* tdc_get_atom_netlist_taint_manager()
{
    static TDC_ATOM_NETLIST_TAINT_MANAGER manager;
    return &manager;
}
