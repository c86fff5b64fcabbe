#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_arcs.h"
#include "fitter/fdrgn/hold/fdrgn_spar_settings.h"
#include "platform/timing/sta_slack_calculator.h"

/// Timing as IRSPAR sees it: one hold and one setup slack for each edge, in the router's picoseconds.
class SPAR_TIMING {
public:
    /// Loads and analyses the timing of the current design.
    explicit SPAR_TIMING(const SPAR_SETTINGS& settings);

    TDB_NETLIST& netlist() const { return m_tdb_netlist; }

    /// Setup is judged against the worst slack of each pair of clocks as of this call. A design that fails setup
    /// anyway may thus use up slack on all but its worst paths.
    void calc_setup_wns_per_domain();

    /// A new record with the slacks and the delay of that edge, which may be null.
    ARC_INFO init_arc_timing(const TDB_EDGE* edge) const;

private:
    void record_slack(ARC_INFO& arc, const TDB_EDGE& edge, const STA_SLACK& slack) const;
    PICOSECONDS relative_to_wns(PICOSECONDS setup_slack, TDC_INCR_WNS_DOMAIN domain) const;

    const SPAR_SETTINGS& m_settings;
    TDB_NETLIST& m_tdb_netlist;
    STA_SLACK_CALCULATOR m_slack_calculator;
    STA_WNS_MAP m_setup_wns_per_domain; ///< Never above 0.
};
