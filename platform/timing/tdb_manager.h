#pragma once

#include "platform/core/enums/sta_borrow_mode.h"
#include "platform/timing/sdc_constraints.h"
#include "platform/timing/tdb_corner_manager.h"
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
    /// A timing netlist of the caller's own, under the same constraints and borrow values, and by default the same
    /// corners. Those given must outlive it.
    std::unique_ptr<TDB_NETLIST> analyze_from_scratch() const { return analyze_from_scratch(m_corners); }
    std::unique_ptr<TDB_NETLIST> analyze_from_scratch(const TDB_CORNER_MANAGER& corners) const;
    /// The netlist keeps the corners it is given, which a temporary would not outlive.
    std::unique_ptr<TDB_NETLIST> analyze_from_scratch(const TDB_CORNER_MANAGER&& corners) const = delete;
    /// Back to the state at the start of the process, for a design that has nothing to do with the last.
    void reset();

    const SDC_CONSTRAINTS& get_constraints() const { return m_constraints; }
    void set_constraints(SDC_CONSTRAINTS constraints);

    /// The corners of the shared timing netlist. They outlive it: a new one is analysed as the last was.
    TDB_CORNER_MANAGER& get_corner_manager() { return m_corners; }
    /// The corner that the `sta_get_` queries answer for.
    TDB_CORNER get_current_corner() const { return m_corners.get_current_corner(); }
    void change_corner(TDB_CORNER corner) { m_corners.change_corner(corner); }
    /// Loads the corners and brings their delays up to date.
    void load_corners(const TDB_TIMING_MODELS& models);
    /// The delays of a corner follow from the design and the device, so that reading them is loading them. False,
    /// with nothing loaded, when there is no timing netlist to read them into.
    bool read_tdb_corners_from_disk(const TDB_TIMING_MODELS& models);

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
    TDB_CORNER_MANAGER m_corners;
    std::unique_ptr<TDB_NETLIST> m_netlist;
};

// The corners of the shared analysis, one path type for each.

const TDB_TIMING_MODELS& sta_get_corners();
const STA_PATH_ANALYSIS_TYPES& sta_get_long_or_short_path_types();
/// Loads those that are not. Nothing is timed again: the slacks of the new corners are there already.
void sta_set_corners_for_analysis(const TDB_TIMING_MODELS& models, const STA_PATH_ANALYSIS_TYPES& types);
/// Every model with the same type.
void sta_set_corners_for_analysis(const TDB_TIMING_MODELS& models, STA_DO_LONG_OR_SHORT_PATH_ANALYSIS type);
