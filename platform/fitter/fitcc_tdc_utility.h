#pragma once

#include "platform/core/enums/invoke_mode.h"
#include "platform/core/enums/snapshot.h"
#include "platform/core/enums/tdc_request_type.h"
#include "platform/timing/tdb_corner_manager.h"

#include <string>
#include <variant>

/// The corners that a timing request loads. A kind loads them as the timer first needs them; a list loads them, and
/// their delays, at once.
using TDC_TIMING_MODELS = std::variant<DAT_TIMING_MODELS, TDB_TIMING_MODELS>;

/// The fitter's handle on the timer. Slacks are read from the timer itself, which is always current.
class FITCC_TDC_UTILITY {
public:
    /// For FITCC_ENV, which hands the utility out.
    void serve_request(TDC_REQUEST_TYPE type, INVOKE_MODE mode, const TDC_TIMING_MODELS& models);

    /// That of the last request.
    INVOKE_MODE get_tapi_mode() const { return m_mode; }
    /// Does now what the next query would do.
    void perform_quick_timing_analysis() const;
    /// Settles the slacks before the retimer starts, so that the moves it weighs first are judged by what the design
    /// is now and not by what an update still owes.
    void prepare_for_retiming() const { perform_quick_timing_analysis(); }
    /// Builds and analyses the timing netlist anew, using nothing that incremental updates have left.
    void rebuild_from_scratch() const;

    // The timing netlist follows from the design, so what is stored is only the record that it was built, and how.

    static bool has_tdb_netlist();
    static bool is_tdb_netlist_in_retimer_mode();
    static void delete_tdb_netlist_in_memory();

    static bool tdb_netlist_exists_on_disk();
    /// Where a snapshot keeps it, as "SNAPSHOT/MODEL".
    static std::string tdb_netlist_path(SNAPSHOT snapshot);
    /// False when none is stored with the design.
    static bool read_tdb_netlist_from_disk();
    /// The next commit stores it. False when there is no timing netlist.
    static bool write_tdb_netlist_to_disk();
    /// Adds it to a snapshot that is stored already.
    static bool write_tdb_netlist_to_snapshot(SNAPSHOT snapshot);
    static void delete_tdb_netlist_from_disk();

private:
    static void load_corners(const TDC_TIMING_MODELS& models);

    INVOKE_MODE m_mode = INVOKE_MODE::ESTIMATED_DELAYS;
};

/// A timing request made while one lives marks the timing netlist as built for the retimer.
class FITCC_TDC_RETIMER_MODE {
public:
    FITCC_TDC_RETIMER_MODE();
    ~FITCC_TDC_RETIMER_MODE();
    FITCC_TDC_RETIMER_MODE(const FITCC_TDC_RETIMER_MODE&) = delete;
    FITCC_TDC_RETIMER_MODE& operator=(const FITCC_TDC_RETIMER_MODE&) = delete;
};
