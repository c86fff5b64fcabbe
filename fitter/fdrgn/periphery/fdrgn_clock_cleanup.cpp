#include "fitter/fdrgn/periphery/fdrgn_clock_cleanup.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

constexpr int LOW_POWER_CLOCK = 7;

} // namespace

void fdrgn_cleanup_dangling_clock_routing(FITCC_ENV* env)
{
    const bool verbose = cfg_is_on("fdrgn_verbose_dangling_routing_cleanupaf");
    CDB_RE_ROUTING& routing = env->get_chip_db_entry()->get_routing();
    CDB_RE_ROUTING_MODIFIER modifier(routing, "fdrgn_vh_dangling_clock_cleanup");
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        if (!atom->is(ATOM_TYPE::CLKBUF) || atom->get_parameter(ATOM_PARAMETER::CLOCK_TYPE) != LOW_POWER_CLOCK)
            continue;
        if (verbose)
            fdrgn_debug_print("Processing LPCLK CLKBUF atom: %d", atom->get_id());
        const RECORD_ID root = routing.find({atom->get_id(), OUTPUT_PORT::CLOCK_OUT});
        if (root == RECORD_ID::NONE)
            continue;
        // Erasing a leaf also takes the wires that only led to it.
        for (RECORD_ID leaf : routing.leaves(root)) {
            if (!routing.is_sink(leaf))
                modifier.erase_leaf(leaf);
        }
    }
}
