#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/fitter/packing/fsac_register_packers.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/timing/sta_slack_calculator.h"

namespace {

/// The register that alone reads the slice, if the slice's own could take its place.
CDB_ATOM_NODE* find_output_register(const FITCC_ENV* env, const CDB_ATOM_NODE* ram)
{
    const CDB_ATOM_OTERM* output = ram->get_single_oterm();
    if (!output || output->get_number_of_local_fanouts() != 1 || ram->is_placed() ||
        ram->get_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER) != 0 ||
        !env->get_atom_mod_drc()->atom_mod_allowed_for_operation(ram, ATOM_MOD_OPERATION::DUPLICATE))
        return nullptr;
    const CDB_ATOM_ITERM* data = output->get_first_fanout(CDB_TRAVERSE::LOCAL);
    CDB_ATOM_NODE* reg = data->get_my_node();
    if (!data->is_used_as(INPUT_PORT::D) || data->is_inverted() || !fsac_is_packable_register(reg) ||
        !CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(reg) ||
        env->get_design()->get_atom_location_constraint(reg->get_id()).has_constraint())
        return nullptr;
    const CDB_ATOM_ITERM* clock = ram->get_input_term_by_type(INPUT_PORT::CLK);
    return clock && clock->get_signal() == reg->get_input_term_by_type(INPUT_PORT::CLK)->get_signal() ? reg : nullptr;
}

bool timing_gains(const CDB_ATOM_NODE* reg)
{
    const STA_SLACK_CALCULATOR slacks;
    const PICOSECONDS before =
        slacks.get_worst_slack(reg->get_input_term_by_type(INPUT_PORT::D), STA_SCOPE::setup()).value_or(0);
    return before < 0 && before < slacks.get_worst_slack(reg->get_single_oterm(), STA_SCOPE::setup()).value_or(0);
}

} // namespace

void FSAC_FF_RAM_REGISTER_PACKER::pack_output_registers(bool aggressively) const
{
    FITCC_RDB_TABLE table;
    AMM_ATOM_MOD_UTILITY& amu = *m_env->get_algorithm_independent_amu();
    for (CDB_ATOM_NODE* ram : m_env->get_atom_netlist()->modifiable_nodes()) {
        CDB_ATOM_NODE* reg = ram->is_ram() ? find_output_register(m_env, ram) : nullptr;
        if (!reg || !(aggressively || (m_env->tdc_is_on() && timing_gains(reg))))
            continue;
        FITCC_RDB_NETLIST_MOD row(reg, NETLIST_MOD_ACTION::MERGED);
        row.set_dest_node(ram);
        table.add_netlist_modification(std::move(row));

        ram->set_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER, 1);
        amu.move_fanouts(reg->get_single_oterm(), ram->get_single_oterm());
        amu.delete_atom(reg);
    }
}
