#pragma once

#include "platform/placement/port_map.h"
#include "platform/routing/connections.h"
#include "tests/support/design_queries.h"
#include "tests/support/test_chip.h"

#include <gmock/gmock.h>

#include <map>

/// For each routed sink, the elements from its driver down.
using ROUTES = std::map<CDB_ATOM_LOGICAL_PORT, std::vector<GID>>;

/// The routes of all sinks but those that share a pin with one of `except`.
inline ROUTES routes_of(TEST_CHIP& design, const std::vector<CDB_ATOM_ITERM*>& except = {})
{
    std::set<GID> pins;
    for (const CDB_ATOM_ITERM* sink : except)
        pins.insert(U2B2_PORT_MAP_DB::get_pin(sink));
    ROUTES routes;
    for (const CDB_ATOM_ITERM* sink : design.sinks()) {
        if (!pins.contains(U2B2_PORT_MAP_DB::get_pin(sink)))
            routes[sink] = route_of(design.routing(), sink);
    }
    return routes;
}

/// One data input of LUTs and registers for each pin that serves any.
inline std::vector<CDB_ATOM_ITERM*> data_sinks_of(const TEST_CHIP& design)
{
    std::set<GID> pins;
    std::vector<CDB_ATOM_ITERM*> sinks = design.sinks();
    std::erase_if(sinks, [&](const CDB_ATOM_ITERM* sink) {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        const bool is_data = atom->is_lcell() || (atom->is_ff() && sink->is_used_as(INPUT_PORT::D));
        return !is_data || !pins.insert(U2B2_PORT_MAP_DB::get_pin(sink)).second;
    });
    return sinks;
}

inline VODAZ::IR_RESULT reroute(TEST_CHIP& design, const std::vector<CDB_ATOM_ITERM*>& sinks,
                                const VODAZ::IR_PARAMS& params = {})
{
    VODAZ::INCREMENTAL_ROUTER router(design.chip(), params);
    for (CDB_ATOM_ITERM* sink : sinks)
        router.reroute_connection(sink);
    VODAZ::IR_RESULT result = router.route_all_new_connections();
    router.commit();
    return result;
}

inline PICOSECONDS delay_of(TEST_CHIP& design, CDB_ATOM_ITERM* sink)
{
    return route_segment_delays(design.routing(), sink).value().back();
}

#define EXPECT_LEGAL(design) EXPECT_THAT((design).faults(), testing::IsEmpty())
