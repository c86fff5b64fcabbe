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

std::unique_ptr<TDB_NETLIST> TDB_MANAGER::analyze_from_scratch(const TDB_CORNER_MANAGER& corners) const
{
    return std::make_unique<TDB_NETLIST>(m_constraints, corners, borrow_in_use());
}

void TDB_MANAGER::reset()
{
    *this = {};
}

void TDB_MANAGER::load_corners(const TDB_TIMING_MODELS& models)
{
    m_corners.load(models);
    get_or_create_tdb_netlist().update();
}

bool TDB_MANAGER::read_tdb_corners_from_disk(const TDB_TIMING_MODELS& models)
{
    if (m_netlist)
        load_corners(models);
    return m_netlist != nullptr;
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

const TDB_TIMING_MODELS& sta_get_corners()
{
    return TDB_MANAGER::get()->get_corner_manager().get_corners_for_analysis();
}

const STA_PATH_ANALYSIS_TYPES& sta_get_long_or_short_path_types()
{
    return TDB_MANAGER::get()->get_corner_manager().get_long_or_short_path_types();
}

void sta_set_corners_for_analysis(const TDB_TIMING_MODELS& models, const STA_PATH_ANALYSIS_TYPES& types)
{
    TDB_MANAGER::get()->get_corner_manager().set_corners_for_analysis(models, types);
}

void sta_set_corners_for_analysis(const TDB_TIMING_MODELS& models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS type)
{
    sta_set_corners_for_analysis(models, STA_PATH_ANALYSIS_TYPES(models.size(), type));
}
