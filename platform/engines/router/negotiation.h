#pragma once

#include "platform/engines/router/connection_router.h"

/// Routes a set of jobs by negotiated congestion. Nets may share an element at a price that rises with every pass,
/// until each has found a way of its own. Everything else in the chip routing is an obstacle.
///
/// Route registers get their sites as it goes; the chip routing changes only in `write`.
class ROUTE_NEGOTIATION {
public:
    ROUTE_NEGOTIATION(CDB_CHIP_DB_ENTRY& chip, std::span<const ROUTE_JOB> jobs, const VODAZ::IR_PARAMS& params,
                      ROUTE_WORKSPACE::OBSTACLES obstacles = ROUTE_WORKSPACE::OBSTACLES::FIXED);

    /// Ends with no element shared. Returns why the first connection failed that did.
    VODAZ::IR_FAILURE run();
    void write();
    /// Set once `run` has failed to settle the sharing.
    const std::optional<VODAZ::IR_NEGOTIATION_END>& get_end() const { return m_end; }
    int64_t get_search_steps() const { return m_workspace.get_search_steps(); }

    /// In place of `run`, with movable obstacles: the few elements of other routes that stand in the jobs' way. It
    /// avoids the routes of `rivals`, which have been negotiated with in vain.
    std::vector<GID> find_obstacles(std::span<const ROUTE_JOB> rivals);

private:
    /// False, with what is left, where the sharing is not settled.
    std::optional<VODAZ::IR_NEGOTIATION_END> negotiate();
    void improve(ROUTE_NET& net);
    bool is_congested(const ROUTE_NET& net);
    bool is_congested(const ROUTE_NET& net, const ROUTE_CONNECTION& connection);
    void mark_congested_connections(ROUTE_NET& net);
    void route_due_connections(ROUTE_NET& net);
    void tell_progress() const;
    /// Counts the uses of elements that more than one net uses, and tells the listener how many such elements there
    /// are.
    int count_overuse_and_add_history();
    void revisit_newly_critical();
    bool give_up_congested_windows();
    void legalize(VODAZ::IR_NEGOTIATION_END end);

    CDB_CHIP_DB_ENTRY& m_chip;
    bool m_is_timing_driven;
    int m_most_passes;
    ROUTE_WORKSPACE m_workspace;
    ROUTE_CONNECTION_ROUTER m_router;
    std::vector<ROUTE_NET> m_nets;
    std::function<void(int)> m_on_pass;
    std::function<void(const VODAZ::IR_NEGOTIATION_END&)> m_on_end;
    std::function<void(int)> m_on_progress;
    std::optional<VODAZ::IR_NEGOTIATION_END> m_end;
    int m_overuse = 0;
    int m_pass = 0;
    int m_connections = 0;
    /// Of the present pass, those it has still to look at.
    int m_connections_left = 0;
};
