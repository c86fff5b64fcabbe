#pragma once

#include "platform/core/enums/sta_borrow_mode.h"
#include "platform/timing/sdc_constraints.h"
#include "platform/timing/tdb_netlist.h"

/// The timer of the process. Constraints and borrow values are all that a snapshot need keep of it: the timing netlist
/// follows from them and the design.
class TDB_MANAGER {
public:
    static TDB_MANAGER* get();

    /// Null until someone has needed it, and after it was deleted.
    TDB_NETLIST* get_tdb_netlist() const { return m_netlist.get(); }
    /// Costs nothing until it is asked something. Without a design it is empty.
    TDB_NETLIST& get_or_create_tdb_netlist();
    void delete_tdb_netlist();
    /// A timing netlist of the caller's own, under the same constraints and borrow values.
    std::unique_ptr<TDB_NETLIST> analyze_from_scratch() const;
    /// Back to the state at the start of the process, for a design that has nothing to do with the last.
    void reset();

    const SDC_CONSTRAINTS& get_constraints() const { return m_constraints; }
    void set_constraints(SDC_CONSTRAINTS constraints);

    /// All corners are always analysed. The current one only selects what the `sta_get_` queries answer.
    TDB_CORNER get_current_corner() const { return m_corner; }
    void change_corner(TDB_CORNER corner) { m_corner = corner; }

    const TDB_BORROW_DB& get_borrow_db() const { return m_borrow; }
    void set_borrow_db(TDB_BORROW_DB borrow);
    /// Under BORROW_OFF the values are kept but not used.
    STA_BORROW_MODE get_borrow_mode() const { return m_borrow_mode; }
    void set_borrow_mode(STA_BORROW_MODE mode);

private:
    TDB_BORROW_DB borrow_in_use() const;

    SDC_CONSTRAINTS m_constraints;
    TDB_BORROW_DB m_borrow;
    STA_BORROW_MODE m_borrow_mode = STA_BORROW_MODE::BORROW_FROM_DB;
    TDB_CORNER m_corner = TDB_CORNER::SLOW_HOT;
    std::unique_ptr<TDB_NETLIST> m_netlist;
};
