#include "platform/engines/router/self_test.h"

#include "platform/core/messages.h"
#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

bool VODAZ::test_vodaz_incremental_router(CDB_CHIP_DB_ENTRY& chip)
{
    int tried = 0;
    int failed = 0;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes()) {
        for (CDB_ATOM_ITERM* sink : atom->iterms()) {
            if (!route_is_needed(sink))
                continue;
            INCREMENTAL_ROUTER router(chip, {});
            router.reroute_connection(sink);
            ++tried;
            failed += !router.route_all_new_connections().routing_succeeded();
        }
    }
    msg_info("Incremental router test: {} of {} connections failed", failed, tried);
    return failed == 0;
}
