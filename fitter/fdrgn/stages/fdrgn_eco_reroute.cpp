#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "platform/core/internal_error.h"
#include "platform/engines/router/vodaz.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

bool reroute_eco_connections()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT(env);
    CDB_CHIP_DB_ENTRY& chip = *env->get_chip_db_entry();

    VODAZ::INCREMENTAL_ROUTER router(chip, {});
    unsigned count = 0;
    for (CDB_ATOM_ITERM* sink : route_find_unrouted(chip.get_routing(), *chip.get_atom_netlist())) {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom) || atom->is_io_ibuf() || atom->is_io_pad())
            continue;
        router.add_connection(sink);
        fdrgn_debug_print("ECO: add_connection(%s -> %s)", sink->get_source()->get_string_hpath(),
                          atom->get_string_hpath());
        ++count;
    }
    fdrgn_debug_print("ECO will re-route %u connections", count);

    const bool eco_ok = router.route_all_new_connections().routing_succeeded();
    if (!eco_ok)
        fdrgn_debug_print("ECO: route_all_new_connections did not succeed.");
    MSG_ASSERT(eco_ok);
    router.commit();
    fdrgn_debug_print("ECO: Successfully committed routing.\n");
    env->indicate_that_atom_netlist_is_modified();
    return true;
}
