#include "fitter/fdrgn/netlist/fdrgn_ram_enable_conversion_util.h"

#include "platform/core/internal_error.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/netlist/cut_lcell_util.h"

namespace {

constexpr uint64_t A = CDB_LUTMASK::input_mask(0);
constexpr uint64_t B = CDB_LUTMASK::input_mask(1);
constexpr uint64_t C = CDB_LUTMASK::input_mask(2);

} // namespace

void FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_utility()
{
    MSG_ASSERT_TEXT(!s_utility, "s_utility == NULL");
    const auto utility = std::make_shared<FDRGN_RAM_ENABLE_CONVERSION_UTIL>();
    s_utility = utility.get();
    FMAIN_ENV::set_ram_enable_conversion_util(utility);
}

CDB_ATOM_NODE* FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_or_cell(CDB_ATOM_NODE* atom)
{
    return create_ram_enable_cell(atom, "RAM_ENABLE_OR", A | B);
}

CDB_ATOM_NODE* FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_and_cell(CDB_ATOM_NODE* atom)
{
    return create_ram_enable_cell(atom, "RAM_ENABLE_AND", A & B);
}

CDB_ATOM_NODE* FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_dual_cell(CDB_ATOM_NODE* atom)
{
    return create_ram_enable_cell(atom, "RAM_ENABLE_DUAL", (A | B) & C);
}

CDB_ATOM_NODE* FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_cell(const CDB_ATOM_NODE* atom,
                                                                        std::string_view suffix, uint64_t mask)
{
    MSG_ASSERT_TEXT(atom, "atom != NULL");
    MSG_ASSERT_TEXT(is_vh_family(m_env->get_internal_family_code()), "Unsupported family");
    HDB_INSTANCE_NAME* name =
        m_design->create_unique_synthesized_name(atom->get_instance_name(), "~" + std::string(suffix));
    name->set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_CREATED);

    CDB_ATOM_NODE* cell = atom->get_parent_netlist()->create_node(ATOM_TYPE::LCELL_COMB, name);
    const CDB_ATOM_OTERM* output = cell->create_output_term(OUTPUT_PORT::COMBOUT);
    CUT_LCELL_UTIL::set_sum_lutmask(cell, {CDB_LUTMASK::MAX_INPUTS, mask});

    FITCC_RDB_NETLIST_MOD row(cell, NETLIST_MOD_ACTION::CREATED);
    row.source_port = output->get_wysiwyg_port_name();
    m_rdb_table.add_netlist_modification(std::move(row));
    return cell;
}
