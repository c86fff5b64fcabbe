#include "fitter/fdrgn/stages/fdrgn_fitter_utilities.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/netlist/fdrgn_clkgate_fanout_rewirer.h"
#include "fitter/fdrgn/netlist/fdrgn_ram_enable_conversion_util.h"
#include "fitter/fdrgn/netlist/fdrgn_register_packer_op_interface.h"
#include "fitter/fdrgn/stages/fdrgn_periphery_placement_util.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/fitter/fmain_vpr_facade.h"
#include "platform/fitter/fsac_delay_chain_util.h"
#include "platform/fitter/packing/fsac_lut_ram_conversion_util.h"
#include "platform/inert/fitter_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"

namespace {

FDRGN_PERIPHERY_PLACEMENT_UTIL* s_periphery_placement_util = nullptr;
std::optional<FDRGN_REGISTER_PACKER_OP_INTERFACE> s_register_packer_op_interface;

FITCC_LUT_RAM_UTILITY::OUTPUT_PACKING lutram_output_packing()
{
    return cfg_is_on("fitter_enable_full_opportunistic_dout_regpack_for_lutram")
               ? FITCC_LUT_RAM_UTILITY::OUTPUT_PACKING::FULLY_OPPORTUNISTIC
               : FITCC_LUT_RAM_UTILITY::OUTPUT_PACKING::RESTRICTED;
}

} // namespace

void fdrgn_create_fitter_utilities()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::Create fitter utilities", PREFIT_GROUP);
    FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT_TEXT(env, "FITCC_ENV::get_env() != NULL");
    MSG_ASSERT_TEXT(env->get_cmp(), "FITCC_ENV::get_env()->get_cmp() != NULL");

    FMAIN_ENV::set_atom_dup_util(std::make_shared<FSAC_ATOM_DUP_UTILITY>());
    FMAIN_ENV::set_lut_ram_conversion_util(std::make_shared<FSAC_LUT_RAM_CONVERSION_UTIL>());
    FMAIN_ENV::set_delay_chain_util(std::make_shared<FSAC_DELAY_CHAIN_UTIL_BODY>());
    FSAC_FF_REGISTER_PACKER_OP::set_op_interface(&s_register_packer_op_interface.emplace());
    FMAIN_ENV::set_vpr20k_facade(FMAIN_VPR_FACADE::create());
    FMAIN_ENV::set_fmain_ram_packer(std::make_shared<FSAC_RAM_PACKING_CHECK_BODY>());
    FMAIN_ENV::set_fmain_ram_merger(std::make_shared<FSAC_VH_MERGE_RAM_OP_BODY>());
    FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(std::make_shared<FSAC_CLKBUF_FIX_ATOM_NETLIST>());
    FMAIN_ENV::set_fmain_clkgate_fanout_rewirer(std::make_shared<FDRGN_CLKGATE_FANOUT_REWIRER>(env));
    FMAIN_ENV::set_fmain_gnd_lcell_manager(std::make_shared<FSAC_GND_LCELL_MANAGER>());
    FMAIN_ENV::set_fmain_device_migration_constraints_util(std::make_shared<FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY>());
    FMAIN_ENV::set_lut_ram_utility(std::make_shared<FITCC_LUT_RAM_UTILITY>(lutram_output_packing()));
    FDRGN_RAM_ENABLE_CONVERSION_UTIL::create_utility();
    FMAIN_ENV::set_fmain_pdc_utility(std::make_shared<FITCC_PDC_UTILITY>());
    s_periphery_placement_util = new FDRGN_PERIPHERY_PLACEMENT_UTIL;
    if (!env->get_register_packing_hints_for_vpr())
        env->set_register_packing_hints_for_vpr(std::make_unique<FITCC_REGISTER_PACKING_HINTS_FOR_VPR>());
}

void fdrgn_delete_fitter_utilities()
{
    fdrgn_debug_print("Deleting all memory required to exist until the end of the fitter...");
    if (FMAIN_VPR_FACADE* vpr = FMAIN_ENV::get_vpr_facade())
        vpr->unload();
    FMAIN_ENV::clear_vpr_facade();
    delete std::exchange(s_periphery_placement_util, nullptr);
    FMAIN_ENV::set_fmain_ram_packer(nullptr);
    FMAIN_ENV::set_fmain_ram_merger(nullptr);
    FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(nullptr);
    FMAIN_ENV::set_fmain_clkgate_fanout_rewirer(nullptr);
    FMAIN_ENV::set_fmain_gnd_lcell_manager(nullptr);
    FMAIN_ENV::set_fmain_device_migration_constraints_util(nullptr);
    FMAIN_ENV::set_lut_ram_utility(nullptr);
    FMAIN_ENV::set_fmain_pdc_utility(nullptr);
    FMAIN_ENV::set_atom_dup_util(nullptr);
    FMAIN_ENV::set_lut_ram_conversion_util(nullptr);
    FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility();
    FMAIN_ENV::set_delay_chain_util(nullptr);
    s_register_packer_op_interface.reset();
    FSAC_FF_REGISTER_PACKER_OP::set_op_interface(nullptr);
    // Whoever made them.
    if (FITCC_ENV* env = FITCC_ENV::get_env())
        env->free_register_packing_hints_for_vpr();
    MSG_ASSERT(!FMAIN_ENV::has_allocated_interface_objects());
}

void fdrgn_flush_periphery_report()
{
    if (s_periphery_placement_util)
        s_periphery_placement_util->flush_atom_mod_report();
}

void fdrgn_force_carry_chain_registers_to_hipi(FITCC_ENV* env)
{
    if (!HIPI::is_hipi_family(env->get_base_family_code()))
        return;
    int count = 0;
    for (const CDB_ATOM_NODE* cell : env->get_atom_netlist()->nodes()) {
        const CDB_ATOM_OTERM* carry = cell->is_lcell() ? cell->get_source_of(INPUT_PORT::CIN) : nullptr;
        CDB_ATOM_NODE* driver = carry ? carry->get_my_node() : nullptr;
        // The fabric has no enables or clears. From a logic element, general routing reaches the carry input too. A
        // register that stands in a logic element was placed there by a fit or an edit, and its design is legal as it
        // stands: in the fabric's mode it could stand on no site that it has, and a stored design would load otherwise
        // than it was stored.
        if (!driver || !CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(driver) || CUT_ATOM_UTIL::is_hipi_marked_reg(driver) ||
            driver->is_placed())
            continue;
        driver->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
        env->indicate_that_atom_netlist_is_modified(driver->get_id());
        ++count;
    }
    fdrgn_debug_print("Forced %d carry chain registers to HIPI mode", count);
}
