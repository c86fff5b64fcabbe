// The steps that prepare the core netlist for placement, once the host has placed the periphery.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/netlist/fdrgn_register_packer.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "fitter/fdrgn/stages/fdrgn_rtm_env.h"
#include "fitter/fdrgn/stages/fdrgn_stage_queries.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_qhd_wirelut.h"
#include "platform/fitter/fitter_state_dump.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/programming_data.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/vlgo_netlist_writer.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_project.h"

namespace {

// The flags of a virtual I/O cell's name.
constexpr uint32_t INPUT_SIDE_DANGLES = 4;
constexpr uint32_t OUTPUT_SIDE_DANGLES = 8;

bool fdrgn_insert_wireluts()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "fdrgn_insert_wireluts");
    if (!FITCC_QHD_WIRELUT::insert_wireluts())
        return false;
    return !cfg_is_on("qhd_insert_wirelut_for_unconnected_output_ports", true) ||
           (FITCC_QHD_WIRELUT::insert_wirelut_to_complete_dangling_output_ports_in_design() &&
            FITCC_QHD_WIRELUT::insert_wirelut_to_complete_dangling_input_ports_in_design());
}

bool fdrgn_insert_hipi_lutram_wireluts(const FITCC_ENV* env)
{
    if (env->get_base_family_code() != FAMILY::KR ||
        !cfg_is_on("qhd_insert_wirelut_for_ports_connected_to_hipi_lutram", true))
        return true;
    return FITCC_QHD_WIRELUT::insert_wirelut_for_hipi_lutram_parent_partition_in_design() &&
           FITCC_QHD_WIRELUT::insert_wirelut_for_hipi_lutram_child_partition_in_design();
}

bool make_virtual_io(CDB_ATOM_NODE* cell)
{
    const bool has_fanin = cell->has_fanin();
    if (has_fanin == cell->has_fanout()) {
        fdrgn_debug_print("LCELL %s must have only one dangling side.", cell->get_string_hpath());
        return false;
    }
    if (!cell->bit_is_legal(ATOM_BIT::VIRTUAL_IO)) {
        fdrgn_debug_print("Assignment LCELL_AS_VIO ignored for node %s", cell->get_string_hpath());
        return false;
    }
    cell->set_bit(ATOM_BIT::VIRTUAL_IO);
    cell->get_instance_name()->set_flag(has_fanin ? OUTPUT_SIDE_DANGLES : INPUT_SIDE_DANGLES);
    return true;
}

bool fdrgn_process_lcell_as_vio(const FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Process LCELL_AS_VIO assignment");
    unsigned count = 0;
    for (CDB_ATOM_NODE* atom : env->get_atom_netlist()->modifiable_nodes())
        if (atom->is_lcell() && HDB_OPTION::get_option(PROJECT_OPTION::LCELL_AS_VIO, atom->get_instance_name()))
            count += make_virtual_io(atom);
    if (count > 0)
        fdrgn_debug_print("Modified %u LCELL(s) to have VIO flag", count);
    return true;
}

bool prepare_preserved_netlist(FITCC_ENV* env)
{
    fdrgn_debug_print("Skip post-plan ops because RR says all partitions are preserved!");
    fdrgn_debug_print("Running LUTRAM depop in RR in case lutram atoms are changed.");
    return FDRGN_RETIMER::force_depop_ffs_for_hipi(env);
}

bool prepare_core_netlist(FITCC_ENV* env, FDRGN_EXPERT& expert)
{
    bool ok = fdrgn_insert_wireluts();
    ok = ok && FITCC_QHD_WIRELUT::constrain_wireluts();
    ok = ok && fdrgn_process_lcell_as_vio(env);
    ok = ok && FDRGN_REGISTER_PACKER::do_packing(env);
    ok = ok && expert.convert_lutram();
    ok = ok && fdrgn_insert_hipi_lutram_wireluts(env);
    ok = ok && FDRGN_RETIMER::force_depop_ffs_for_hipi(env);
    ok = ok && expert.perform_user_logic_duplication();
    ok = ok && FDRGN_RETIMER::generate_tessel_reg_restriction_report(env);
    ok = ok && FDRGN_RETIMER::dedicated_depop_repop_for_p2c2p_hipi(env);
    ok = ok && expert.perform_p2c();
    return ok;
}

bool retime_early(FITCC_ENV* env, bool ok)
{
    if (!cfg_is_on("early_retiming_in_plan", true))
        return ok;
    if (cfg_is_on("fdrgn_dump_vo_netlist"))
        VLGO_NETLIST_WRITER::write(*env->get_atom_netlist(), gen_get_project_output_directory(),
                                   env->get_cmp()->get_revision_name());
    return ok && fdrgn_retime_early_and_depopulate(env);
}

bool write_timing_netlist(const FITCC_ENV* env, FDRGN_EXPERT& expert, bool ok, bool always)
{
    constexpr std::string_view KEY = "qhd_write_out_tdb_netlist_after_plan";
    const bool use_dem = cfg_is_on("pti_use_dem", !is_vh_family(env->get_base_family_code()));
    if (ok && cfg_is_on(KEY, !use_dem))
        return expert.write_out_tdb_netlist(true, always);
    fdrgn_debug_print("Skipping post-plan TDB netlist write because pti_use_dem=%d or "
                      "qhd_write_out_tdb_netlist_after_plan=%d",
                      use_dem, cfg_is_on(KEY));
    return ok;
}

} // namespace

bool fdrgn_post_plan_ops(bool always_write_tdb_netlist)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_EXPERT::post_plan_ops", PREFIT_GROUP);
    FDRGN_EXPERT& expert = *FDRGN_EXPERT::get_expert();
    FITCC_ENV* env = FITCC_ENV::get_env();

    if (cfg_is_on("test_fit")) {
        fit_write_state(*env);
        MSG_FATAL("Dying...");
    }
    if (cfg_is_on("fdrgn_process_prpof_id", true) && !fdrgn_bbic_is_active() &&
        env->get_base_family_code() == FAMILY::VH_50)
        FITCC_PR_POF_UTILITY::process_prpof_id();

    const bool prepared =
        FITCC_RAPID_RECOMPILE_UTILITY::all_partitions_can_skip_fitter()
            ? prepare_preserved_netlist(env)
            : retime_early(env, prepare_core_netlist(env, expert)) && expert.cio_translate_current_strengths();
    return write_timing_netlist(env, expert, prepared, always_write_tdb_netlist) &&
           (env->tdc_utility_reflects_atom_netlist_exactly() || expert.run_u2b2_prefit());
}
