#include "platform/fitter/fitcc_qhd_wirelut.h"

#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"

namespace {

void insert_wirelut_before(CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* reference)
{
    const auto amu = FITCC_ENV::get_env()->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL);
    CDB_ATOM_NODE* wirelut = amu->create_atom(ATOM_TYPE::LCELL_COMB, reference, "~WIRELUT");
    wirelut->set_lutmask(CDB_LUTMASK::input_mask(0));
    amu->connect(iterm->get_source(CDB_TRAVERSE::LOCAL), wirelut, INPUT_PORT::DATAA);
    amu->reconnect_iterm(iterm, wirelut->get_single_oterm());
}

/// `boundary` is the kind of atom through which the data enters the LUTRAM's netlist.
void separate_lutrams_from_registers(ATOM_TYPE boundary)
{
    for (const CDB_ATOM_NODE* lutram : FITCC_ENV::get_env()->get_atom_netlist()->nodes()) {
        const CDB_ATOM_OTERM* source = lutram->is_lutram() ? lutram->get_source_of(INPUT_PORT::PORTADATAIN) : nullptr;
        if (!source || !CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(source->get_my_node()))
            continue;
        CDB_ATOM_ITERM* data = lutram->get_input_term_by_type(INPUT_PORT::PORTADATAIN);
        if (!data->get_source(CDB_TRAVERSE::LOCAL)->get_my_node()->is(boundary))
            continue;
        if (lutram->is_modifiable())
            insert_wirelut_before(data, lutram);
        else if (source->get_my_node()->is_modifiable())
            insert_wirelut_before(cdb_hier_get_first_iterm(data), source->get_my_node());
    }
}

} // namespace

bool FITCC_QHD_WIRELUT::insert_wirelut_for_hipi_lutram_parent_partition_in_design()
{
    separate_lutrams_from_registers(ATOM_TYPE::BLACK_BOX);
    return true;
}

bool FITCC_QHD_WIRELUT::insert_wirelut_for_hipi_lutram_child_partition_in_design()
{
    separate_lutrams_from_registers(ATOM_TYPE::BOUNDARY_PORT);
    return true;
}
