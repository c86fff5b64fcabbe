#include "fitter/fdrgn/retiming/fdrgn_ce_aclr_removal.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

using ATOMS = std::vector<CDB_ATOM_NODE*>;

void disconnect(CDB_ATOM_ITERM* iterm, ATOMS& dangling)
{
    const CDB_ATOM_OTERM* source = iterm->get_source();
    iterm->disconnect_from_source();
    if (source && source->get_my_node()->is_lcell() && !source->get_my_node()->has_fanout())
        dangling.push_back(source->get_my_node());
}

/// Answers whether the register has such an input. With `delete_iterm` the input goes from the atom too.
bool remove_register_input(FITCC_ENV* env, CDB_ATOM_NODE* reg, INPUT_PORT port, bool delete_iterm, ATOMS& dangling)
{
    CDB_ATOM_ITERM* iterm = reg->get_input_term_by_type(port);
    if (!iterm)
        return false;
    disconnect(iterm, dangling);
    if (delete_iterm) {
        const int index = iterm->get_slot();
        MSG_ASSERT_TEXT(index < reg->get_ordered_input_count(), "index < atom->get_ordered_input_count()");
        reg->set_ordered_input_term(index, nullptr);
    }
    env->indicate_that_atom_netlist_is_modified(reg->get_id());
    return true;
}

void delete_dangling_luts(const FITCC_ENV* env, ATOMS dangling)
{
    const auto amu = env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    while (!dangling.empty()) {
        fdrgn_debug_print("Deleting %d luts left dangling by ce/alcr removal", dangling.size());
        for (CDB_ATOM_NODE* lut : std::exchange(dangling, {})) {
            if (!env->get_atom_mod_drc()->atom_mod_allowed_for_operation(lut, ATOM_MOD_OPERATION::DELETE_OR_MERGE))
                continue;
            for (CDB_ATOM_ITERM* iterm : lut->iterms())
                disconnect(iterm, dangling);
            amu->delete_atom(lut);
        }
    }
}

} // namespace

void remove_ce_aclr_inputs(FITCC_ENV* env, bool delete_iterms, bool delete_dangling)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Early Retiming HACK");
    int enables = 0;
    int clears = 0;
    ATOMS dangling;
    for (CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        if (!atom->is_ff())
            continue;
        enables += remove_register_input(env, atom, INPUT_PORT::ENA, delete_iterms, dangling);
        clears += remove_register_input(env, atom, INPUT_PORT::CLRN, delete_iterms, dangling);
    }
    if (delete_dangling)
        delete_dangling_luts(env, std::move(dangling));
    fdrgn_debug_print("Info: Removed %d CE iterms and %d ACLR iterms", enables, clears);
}
