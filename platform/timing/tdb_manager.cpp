#include "platform/timing/tdb_manager.h"

TDB_MANAGER* TDB_MANAGER::get()
{
    // Never destroyed: its netlist is an observer, and the list of those may be gone at exit.
    static auto* const manager = new TDB_MANAGER;
    return manager;
}

TDB_NETLIST& TDB_MANAGER::get_or_create_tdb_netlist()
{
    if (!m_netlist)
        m_netlist = analyze_from_scratch();
    return *m_netlist;
}

void TDB_MANAGER::delete_tdb_netlist()
{
    m_netlist.reset();
}

std::unique_ptr<TDB_NETLIST> TDB_MANAGER::analyze_from_scratch() const
{
    return std::make_unique<TDB_NETLIST>(m_constraints, borrow_in_use());
}

void TDB_MANAGER::reset()
{
    *this = {};
}

void TDB_MANAGER::set_constraints(SDC_CONSTRAINTS constraints)
{
    if (constraints == m_constraints)
        return;
    m_constraints = std::move(constraints);
    if (m_netlist)
        m_netlist->set_constraints(m_constraints);
}

void TDB_MANAGER::set_borrow_db(TDB_BORROW_DB borrow)
{
    m_borrow = std::move(borrow);
    if (m_netlist)
        m_netlist->set_borrow(borrow_in_use());
}

void TDB_MANAGER::set_borrow_mode(STA_BORROW_MODE mode)
{
    m_borrow_mode = mode;
    if (m_netlist)
        m_netlist->set_borrow(borrow_in_use());
}

TDB_BORROW_DB TDB_MANAGER::borrow_in_use() const
{
    return m_borrow_mode == STA_BORROW_MODE::BORROW_OFF ? TDB_BORROW_DB{} : m_borrow;
}
