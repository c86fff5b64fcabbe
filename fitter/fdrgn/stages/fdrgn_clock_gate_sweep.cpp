#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/fitter_marks.h"

#include <queue>

namespace {

bool is_sector_clock_gate(const CDB_ATOM_NODE* atom)
{
    return atom->is(ATOM_TYPE::CLOCK_GATE) && !atom->get_metadata(SECTOR_GATE_GROUP_KEY).empty();
}

// A gate that fed another may have gone with that one.
bool is_unused(const CDB_ATOM_NODE* gate)
{
    const CDB_ATOM_OTERM* output = gate->get_output_term_by_type(OUTPUT_PORT::CLOCK_GATE_OUT);
    return gate->is_live() && output && output->get_number_of_local_fanouts() == 0;
}

void remove_with_private_fanin(const FITCC_ENV* env, CDB_ATOM_NODE* gate)
{
    const auto amu = env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    std::queue<CDB_ATOM_NODE*> unused({gate});
    for (; !unused.empty(); unused.pop()) {
        for (CDB_ATOM_ITERM* iterm : unused.front()->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (!source)
                continue;
            env->get_design()->break_connection_between_iterm_and_oterm(iterm);
            CDB_ATOM_NODE* driver = source->get_my_node();
            if (!driver->is_port() && !driver->has_fanout(CDB_TRAVERSE::LOCAL))
                unused.push(driver);
        }
        amu->delete_atom(unused.front());
    }
}

void dump_design(const FITCC_ENV* env, const std::string& moment)
{
    static const bool is_verbose = cfg_is_on("fdrgn_final_cleanup_verbose_debug");
    if (!is_verbose)
        return;
    const CUT_ATOM_DUMPER dumper(*env->get_chip_db_entry());
    dumper.dump_routing("stitched." + moment);
    dumper.dump_current_atom_netlist("atom_netlist." + moment);
}

} // namespace

bool final_cleanup_sweeping(FITCC_ENV* env)
{
    static const bool is_skipped = cfg_is_on("fdrgn_skip_sweeping_unused_slclkgates");
    if (is_skipped)
        return true;
    std::vector<CDB_ATOM_NODE*> gates = env->get_atom_netlist()->nodes();
    std::erase_if(gates, std::not_fn(is_sector_clock_gate));
    if (gates.empty())
        return true;

    dump_design(env, "before_final_cleanup_sweeping");
    bool changed = false;
    for (CDB_ATOM_NODE* gate : gates) {
        if (is_unused(gate)) {
            remove_with_private_fanin(env, gate);
            changed = true;
        }
    }
    if (changed) {
        env->indicate_that_atom_netlist_is_modified();
        fdrgn_rebuild_timing(env);
    }
    dump_design(env, "after_final_cleanup_sweeping");
    return true;
}
