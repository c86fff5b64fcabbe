#pragma once

#include "platform/engines/router/delay_window.h"
#include "platform/engines/router/net_tree.h"
#include "platform/engines/router/vodaz.h"

/// A real sink that has no route and is to get one.
struct ROUTE_JOB {
    CDB_ATOM_ITERM* sink = nullptr;
    /// What was left of a partial route: the elements to pass, in their order, with the pin last.
    std::vector<GID> vias;
};

/// A route register that the routes of a net must pass.
struct ROUTE_REGISTER {
    enum class SITE {
        FIXED,
        MOVABLE, ///< It keeps its site unless a delay window cannot be met from there.
        FLOATING ///< It gets a site when its first sink is routed, and loses it when the last is ripped up.
    };

    CDB_ATOM_NODE* atom = nullptr;
    SITE site = SITE::FIXED;
    bool feeds_one_pin = false;
    bool is_due = false; ///< To be given another site in the next pass.
};

/// The way to one pin, which may serve several sinks.
struct ROUTE_CONNECTION {
    GID pin = GID::NONE;
    std::vector<CDB_ATOM_ITERM*> sinks;
    /// From the driver down, as indices into the net's registers. Those that stay unplaced are left out, so here a
    /// segment may stand for several of the netlist's.
    std::vector<size_t> registers;
    std::vector<ROUTE_WINDOW> windows; ///< By segment, or empty.
    std::vector<GID> vias;
    bool takes_clock_network = false;
    int32_t priority = 0;
    float criticality = 0;

    bool is_routed = false;
    bool is_due = true; ///< To be routed, or routed anew, in the next pass.
    bool is_detoured = false;
    int window_retries = 0;
    float routed_criticality = 0;
    std::vector<PICOSECONDS> delays; ///< By segment, while it is routed.
    VODAZ::IR_FAILURE failure = VODAZ::IR_FAILURE::NONE;
};

struct ROUTE_NET {
    ROUTE_TREE tree;
    std::vector<ROUTE_CONNECTION> connections;
    std::vector<ROUTE_REGISTER> registers;
    bool is_due = true; ///< One of its connections is.
};

/// Groups the jobs by driver and pin. The nets come in the order in which they should be routed.
std::vector<ROUTE_NET> route_make_nets(ROUTE_WORKSPACE& workspace, std::span<const ROUTE_JOB> jobs,
                                       const VODAZ::IR_PARAMS& params);
