#pragma once

#include "platform/core/ids.h"
#include "platform/timing/tdb_node.h"

#include <map>
#include <memory>
#include <vector>

class STA_ANALYSIS;
class TDB_CORNER_MANAGER;
struct SDC_CONSTRAINTS;

/// The time that each register takes from the cycle after it to give to the cycle before. A value counts only as far
/// as the register's pulse allows.
using TDB_BORROW_DB = std::map<ATOM_ID, TDB_DELAYS>;

/// The timing graph of the current design, with its delays and its analysis.
///
/// It watches the databases and catches up whenever it is asked, as far as the question needs: nobody announces an edit
/// or a restore. TDB_MANAGER holds the one that everybody shares; a new one is an analysis from scratch.
class TDB_NETLIST {
public:
    /// The corners are those of whoever made it, and must outlive it.
    TDB_NETLIST(const SDC_CONSTRAINTS& constraints, const TDB_CORNER_MANAGER& corners,
                const TDB_BORROW_DB& borrow = {});
    /// It keeps the corners, which a temporary would not outlive.
    TDB_NETLIST(const SDC_CONSTRAINTS&, const TDB_CORNER_MANAGER&&, const TDB_BORROW_DB& = {}) = delete;
    ~TDB_NETLIST();

    /// Null for a terminal of a box, a boundary port or a removed atom.
    TDB_NODE* get_tdb_node_from_iterm(const CDB_ATOM_ITERM* iterm);
    TDB_NODE* get_tdb_node_from_oterm(const CDB_ATOM_OTERM* oterm);
    /// The first keeper of a port or a clocked atom. A bypassed register has none, unless it has an enable.
    TDB_NODE* get_keeper(const CDB_ATOM_NODE* atom);
    /// Null unless the input is driven.
    TDB_EDGE* get_ic_edge_to_iterm(const CDB_ATOM_ITERM* iterm);

    /// In order of id.
    std::vector<TDB_NODE*> nodes();
    std::vector<TDB_EDGE*> edges();
    /// The keepers at which a data path ends.
    std::vector<TDB_NODE*> endpoints();

    /// Puts delays in place of those of an interconnect or clock edge. They hold until they are cleared, the edge is
    /// connected anew or one of its atoms moves. Not journaled.
    void set_4_delays(TDB_EDGE* edge, const TDB_DELAYS& delays);
    void clear_delay_overrides();

    const TDB_CORNER_MANAGER& get_corner_manager() const;

    /// Catches up with everything. From then until the next edit, any number of threads may ask at once.
    void update();

    // For TDB_MANAGER and the other parts of the timer

    void set_constraints(const SDC_CONSTRAINTS& constraints);
    void set_borrow(const TDB_BORROW_DB& borrow);
    /// With the graph and its delays up to date.
    STA_ANALYSIS& get_analysis();
    /// See STA_MIN_PERIODS.
    std::map<int, PICOSECONDS> get_min_periods();

private:
    class TIMER;
    std::unique_ptr<TIMER> m_timer;
};
