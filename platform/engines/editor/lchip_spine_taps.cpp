#include "platform/engines/editor/lchip_spine_taps.h"

#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

void lchip_rewire_spine_tap_to_sector_level_clk_gate(CDB_CHIP_DB_ENTRY* chip)
{
    const CDB_RE_ROUTING& routing = chip->get_routing();
    std::vector<CDB_ATOM_ITERM*> sinks;
    bool is_routed = false;
    for (const CDB_ATOM_NODE* gate : chip->get_atom_netlist()->nodes()) {
        if (!gate->is(ATOM_TYPE::CLOCK_GATE))
            continue;
        for (const CDB_ATOM_OTERM* output : gate->oterms()) {
            is_routed |= routing.find(CDB_ATOM_LOGICAL_PORT(output)) != RECORD_ID::NONE;
            for (CDB_ATOM_ITERM* sink : output->fanout())
                if (!route_is_complete(routing, sink))
                    sinks.push_back(sink);
        }
    }
    if (!is_routed || sinks.empty())
        return;
    VODAZ::INCREMENTAL_ROUTER router(*chip, {});
    for (CDB_ATOM_ITERM* sink : sinks)
        router.add_connection(sink);
    router.route_all_new_connections();
    router.commit();
}
