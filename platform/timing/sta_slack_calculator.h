#pragma once

#include "platform/timing/sta_slack.h"
#include "platform/timing/tdb_netlist.h"

#include <functional>
#include <map>
#include <set>

struct STA_CLOCK {
    int id;
    std::string name;
    PICOSECONDS period;
    PICOSECONDS rise;
    PICOSECONDS fall;
    PICOSECONDS latency;
};

/// Endpoints are counted by input terminal, each with its worst slack.
struct STA_SUMMARY {
    std::optional<PICOSECONDS> worst_slack; ///< None when nothing is constrained.
    int64_t total_negative_slack = 0;
    int failing_endpoints = 0;
    int endpoints = 0;
    int unclocked_endpoints = 0; ///< Those of registers that no clock reaches, which have no slack.
    /// Those that no timed path reaches, such as a register fed only by an input without a delay or by a register
    /// without a clock. A clocked register is an endpoint whatever reaches it, and an output port with an output delay.
    int pathless_endpoints = 0;

    void add_endpoint(PICOSECONDS slack);
};

using STA_WNS_MAP = std::map<TDC_INCR_WNS_DOMAIN, PICOSECONDS>;

/// Answers questions about slack, always for the design as it now is. It holds nothing and costs nothing to make.
/// Unconstrained and false paths have no slack.
class STA_SLACK_CALCULATOR {
public:
    using VISITOR = std::function<void(const STA_SLACK&)>;

    /// Over the timing netlist of TDB_MANAGER, which is created if need be.
    STA_SLACK_CALCULATOR();
    explicit STA_SLACK_CALCULATOR(TDB_NETLIST& netlist) : m_netlist(&netlist) {}

    /// One visit for each check, corner and pair of clocks, in that order. A keeper has the paths that end at it.
    void iterate_over_node_slacks(const TDB_NODE* node, STA_SCOPE scope, const VISITOR& visit) const;
    void iterate_over_edge_slacks(const TDB_EDGE* edge, STA_SCOPE scope, const VISITOR& visit) const;

    /// These take null too.
    std::optional<PICOSECONDS> get_worst_slack(const TDB_NODE* node, STA_SCOPE scope) const;
    std::optional<PICOSECONDS> get_worst_slack(const TDB_EDGE* edge, STA_SCOPE scope) const;
    std::optional<PICOSECONDS> get_worst_slack(const CDB_ATOM_ITERM* iterm, STA_SCOPE scope) const;
    std::optional<PICOSECONDS> get_worst_slack(const CDB_ATOM_OTERM* oterm, STA_SCOPE scope) const;

    // These look at every endpoint of the design.

    STA_SUMMARY get_summary(STA_SCOPE scope) const;
    /// By the id of the capturing clock.
    std::map<int, STA_SUMMARY> get_summary_by_clock(STA_SCOPE scope) const;
    /// The worst slack of each domain, positive or not.
    STA_WNS_MAP get_wns_map(STA_SCOPE scope) const;

    /// In order of id, default clocks included.
    std::vector<STA_CLOCK> get_clocks() const;
    /// The ids of the clocks that reach the clock input of a register.
    std::set<int> get_clocks_of_registers() const;
    /// The registers that no clock reaches, counted by each start of their clock network: a port, or a cell whose
    /// output is a clock.
    std::map<std::string, int> get_unclocked_registers() const;

private:
    TDB_NETLIST& netlist() const;

    TDB_NETLIST* m_netlist = nullptr;
};

// At the current corner of TDB_MANAGER. A fast corner has no setup slack.

STA_WNS_MAP sta_get_node_wns_map(const TDB_NODE* node);
STA_WNS_MAP sta_get_wns_map();
/// TIME_NO_REQUIREMENT when there is none.
PICOSECONDS sta_get_node_worst_hold_slack(const TDB_NODE* node);

// Digests that do not depend on ids or on the order of edits: equal after an incremental and a full analysis.

uint64_t sta_debug_compute_incoming_tdb_netlist_cookie(TDB_NETLIST& netlist);
uint64_t sta_debug_compute_outgoing_slack_cookie(TDB_NETLIST& netlist);
