#pragma once

#include "platform/engines/router/delay_budget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;

/// The router. A full route is the same work as an incremental one, with every unrouted connection added.
namespace VODAZ {

/// Why a negotiation failed, as it ends: what the last pass, which routes without any sharing, is left to do.
struct IR_NEGOTIATION_END {
    int passes = 0;
    bool reached_pass_limit = false; ///< Otherwise the overuse had stopped falling.
    int overused_elements = 0;       ///< After the last pass of negotiation.
    int connections_to_reroute = 0;  ///< Those on the overused elements, which the last pass routes anew.
};

struct IR_PARAMS {
    /// Analyse setup while negotiating and favour critical connections. It costs an analysis of the whole design.
    bool timing_driven = false;
    /// Give each unplaced route register on an added connection a site, and route its clock. Otherwise routes pass
    /// through unplaced registers.
    bool place_fabric_registers = false;
    /// Where nothing else helps, move the modifiable routes of other nets out of the way.
    bool aggressive_routability = false;
    /// The passes of negotiation after which the nets of least precedence give way, however overuse still falls.
    int most_passes = 150;
    /// Best effort: missing a window is no failure. A list of the wrong length is matched from the sink upwards.
    const DELAY_BUDGETS* delay_budgets = nullptr;
    const ROUTER_PRIORITIES* router_priority = nullptr;
    /// Hears, after each pass of negotiation, how many elements more than one net uses.
    std::function<void(int overused_elements)> on_pass;
    /// Hears why a negotiation failed, before the last pass.
    std::function<void(const IR_NEGOTIATION_END&)> on_negotiation_end;
    /// Hears within each pass, after every connection that it routes, how many connections the pass has still to
    /// look at: in a pass of negotiation those of the nets after it, in the last pass those still to be routed anew.
    std::function<void(int connections_left)> on_progress;
};

enum class IR_FAILURE {
    NONE,
    NO_ROUTE,        ///< No path, or congestion that negotiation could not resolve.
    CLOCK_OVERUSE,   ///< A global sink found no free way down the clock network.
    NO_REGISTER_SITE ///< A route register could not be given a site, or its site cannot be passed.
};

struct IR_RESULT {
    IR_FAILURE failure = IR_FAILURE::NONE;
    /// Real sinks, in the order in which they were added; then those that the router took on by itself.
    std::vector<CDB_ATOM_ITERM*> unrouted;
    std::vector<CDB_ATOM_ITERM*> rerouted;
    /// What each rerouted connection reached.
    DELAY_BUDGETS delays;
    /// Of the last negotiation that failed, where one did.
    std::optional<IR_NEGOTIATION_END> negotiation_end;
    /// The steps that all its searches took, probes too: its work, apart from the speed of the machine.
    int64_t search_steps = 0;

    bool routing_succeeded() const { return failure == IR_FAILURE::NONE; }
    /// Empty for a sink that was not rerouted.
    std::vector<DELAY_BUDGET> get_delay_estimate(const CDB_ATOM_OTERM* /*source*/, const CDB_ATOM_ITERM* sink) const
    {
        const auto found = delays.find(sink);
        return found == delays.end() ? std::vector<DELAY_BUDGET>{} : found->second;
    }
};

/// Routes chosen connections of the chip and leaves all others alone. Making one is cheap.
///
/// The netlist and the placement say what is wanted; whatever the routing holds for an added sink is only a start. A
/// sink that is not `route_is_needed` is passed over.
class INCREMENTAL_ROUTER {
public:
    INCREMENTAL_ROUTER(CDB_CHIP_DB_ENTRY& chip, const IR_PARAMS& params);
    ~INCREMENTAL_ROUTER();

    /// Makes the connection of a real sink complete. What is right about its present route is kept: all of it, the
    /// stretches around a virtual record, or the wires under a register that still needs a site. What is wrong goes:
    /// a branch in another net's tree, at another pin, or under a root whose driver has moved. Other sinks that lose
    /// their route that way are taken on too.
    void add_connection(CDB_ATOM_ITERM* sink);
    /// Routes it anew even if it is complete. A placed route register on it may be given another site when the
    /// connection has a delay budget, all the register's sinks are rerouted, and it is modifiable and not locked.
    void reroute_connection(CDB_ATOM_ITERM* sink);

    /// Always ends. The design is unchanged unless `commit` follows before the router is destroyed.
    IR_RESULT route_all_new_connections();
    /// Keeps what was routed, which is legal also after a failure: a connection that failed has no branch at all.
    void commit();

private:
    struct STATE;
    std::unique_ptr<STATE> m_state;
};

} // namespace VODAZ
