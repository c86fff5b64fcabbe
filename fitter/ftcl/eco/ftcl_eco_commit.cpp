#include "fitter/ftcl/eco/ftcl_eco_commit.h"

#include "fitter/fdrgn/retiming/fdrgn_tbff_autoborrow.h"
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/eco/ftcl_eco_timing.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/frame/messages.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_phases.h"
#include "fitter/ftcl/reports/change_registry.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/stop_request.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/legality_checks.h"
#include "platform/inert/programming_data.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/qhd_design.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/reports/rdb_report.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

SNAPSHOT current_snapshot()
{
    return QHD_DESIGN::current().get_current_snapshot();
}

bool ftcl_eco_check_all_placed(const CDB_ATOM_NETLIST& netlist)
{
    if (current_snapshot() < SNAPSHOT::PLACED)
        return true;
    bool are_placed = true;
    for (const CDB_ATOM_NODE* node :
         ftcl_eco_copy_unplaced_nodes(netlist.nodes(), current_snapshot() == SNAPSHOT::PLACED)) {
        if (node->is_ff() || node->is_lcell() || node->is_logic_module()) {
            ftcl_eco_post_error("ECO: Node %s is not placed.", node->get_string_hpath());
            are_placed = false;
        }
    }
    return are_placed;
}

bool ftcl_eco_check_netlist()
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    if (!env || cfg_is_on("ftcl_eco_skip_check_netlist"))
        return true;
    return cut_legality_check_atom_netlist(*env->get_atom_netlist()) &&
           ftcl_eco_check_all_placed(*env->get_atom_netlist()) && FSAC_NETLIST_CHECK_OP(env).netlist_is_ok() &&
           FITCC_CHECK_LUTRAM_LEGALITY_OP(env).check();
}

/// The atoms of each occupied logic element.
std::vector<std::vector<CDB_ATOM_NODE*>> collect_ales(const CDB_ATOM_NETLIST& netlist, const PLACE_DB& place_db)
{
    std::vector<std::vector<CDB_ATOM_NODE*>> ales;
    std::set<GID> seen;
    for (const CDB_ATOM_NODE* node : netlist.nodes()) {
        if (CUT_ATOM_UTIL::is_hipi_marked_reg(node) || node->is_lutram() || !node->is_placed() ||
            seen.contains(node->get_location_index()))
            continue;
        ales.push_back(place_db.get_ale_atoms_of(node->get_location_index()));
        for (const CDB_ATOM_NODE* atom : ales.back())
            seen.insert(atom->get_location_index());
    }
    return ales;
}

bool check_placement()
{
    GEN_PROFILE_SCOPE scope("FTCL", "check_placement", "ECO");
    if (cfg_is_on("ftcl_eco_skip_check_placement"))
        return true;
    const auto ales = collect_ales(*FITCC_ENV::get_env()->get_atom_netlist(), *PLACE_DB::get());

    MSG_POST message = ftcl_msg_check_placement_found_illegal_ale();
    size_t illegal = 0;
    for (const std::vector<CDB_ATOM_NODE*>& ale : ales) {
        if (ftcl_eco_check_ale_legality(ale))
            continue;
        ++illegal;
        ftcl_debug_print("FAILED due to an illegal ALE!");
        for (const CDB_ATOM_NODE* atom : ale) {
            ftcl_debug_print("ATOM %d: %s", atom->get_id(), atom->get_string_hpath());
            message.add_msg(ftcl_msg_illegal_ale_node(atom->get_string_hpath()));
        }
    }
    ftcl_debug_print("Found %u illegal ALEs after checking %u ales", illegal, ales.size());
    if (illegal > 0)
        ftcl_eco_post_msg(std::move(message));
    return illegal == 0;
}

/// Whether timing was switched off, or on again, for some of the edits that are being committed.
bool needs_full_timing(SNAPSHOT snapshot)
{
    const std::optional<FTCL_ECO_IDAT_SWITCH> last = std::exchange(l_eco_state.idat_switch, std::nullopt);
    if (!last)
        return false;
    if (!last->value && !l_eco_state.batch)
        l_eco_state.run_idat = true;
    const std::vector<CHECKPOINT_ID>& stack = FTCL_ECO_CONTEXT::get().checkpoints;
    return snapshot >= SNAPSHOT::ROUTED &&
           (last->is_final || std::ranges::find(stack, last->checkpoint_id) != stack.end());
}

/// The commit's part in the undo history. A commit that keeps the design loaded ends the context once it has succeeded,
/// and takes back what its steps did when it fails. A writing one ends it with the unload, so that a refused write
/// leaves the session as it was: what the commit did is taken back, and the checkpoints and the timing switch stay.
/// Only a timing update ends the context before the write, and then a refusal tells the user.
class COMMIT_HISTORY {
public:
    COMMIT_HISTORY(SNAPSHOT snapshot, bool skip_write)
        : m_skip_write(skip_write),
          m_idat_switch(l_eco_state.idat_switch),
          m_run_idat(l_eco_state.run_idat),
          m_catches_up_timing(needs_full_timing(snapshot)),
          m_had_checkpoints(!FTCL_ECO_CONTEXT::get().checkpoints.empty())
    {
        if (skip_write) {
            m_steps.emplace();
            m_history.emplace();
        } else if (m_catches_up_timing)
            FTCL_ECO_CONTEXT::destroy();
        if (m_catches_up_timing) {
            ftcl_debug_print("eco_commit_design: running full_timing");
            update_timing(true, false);
        }
        if (FTCL_ECO_CONTEXT::get_existing())
            m_refused_write.emplace();
    }

    /// Before the write a Ctrl-C stops the commit, where what it did can be taken back.
    void stop_if_asked()
    {
        if (!m_refused_write)
            return;
        try {
            gen_stop_if_asked();
        } catch (...) {
            finish(false);
            throw;
        }
    }

    void finish(bool committed)
    {
        if (committed && m_history) {
            m_history->dismiss();
            m_steps->dismiss();
        } else if (committed && m_refused_write) {
            m_refused_write->dismiss();
        } else if (m_refused_write) {
            l_eco_state.idat_switch = m_idat_switch;
            l_eco_state.run_idat = m_run_idat;
        } else if (!committed && !m_skip_write) {
            FTCL_ECO_CONTEXT::announce_restart(m_had_checkpoints);
        }
    }

private:
    const bool m_skip_write;
    const std::optional<FTCL_ECO_IDAT_SWITCH> m_idat_switch;
    const bool m_run_idat;
    const bool m_catches_up_timing;
    const bool m_had_checkpoints;
    std::optional<FTCL_ECO_ROLLBACK> m_refused_write;
    std::optional<CDB_JOURNAL::ROLLBACK> m_steps;
    std::optional<FTCL_ECO_CONTEXT::SET_ASIDE> m_history;
};

/// What the design had of its source when it was loaded and has lost all of, if anything.
const char* find_lost_essential()
{
    const FTCL_ECO_ESSENTIALS& loaded = l_eco_state.loaded_essentials;
    const FTCL_ECO_ESSENTIALS now = ftcl_eco_find_essentials(*FITCC_ENV::get_env()->get_atom_netlist());
    if (loaded.has_cells && !now.has_cells)
        return "cell";
    if (loaded.has_pins && !now.has_pins)
        return "pin";
    if (loaded.has_outputs && !now.has_outputs)
        return "output";
    return nullptr;
}

void run_post_fit_steps(FITCC_ENV& env)
{
    const bool ok = U2B2_CHECK_OP().work();
    MSG_ASSERT(ok);
    env.run_u2b2_postfit();
    FITCC_QHD_PR_UTILITY::get_existing_instance()->run_post_fit_operations();
    FITCC_DESIGN_HASH_UTILITY::apply_design_hash();
    env.get_design()->set_post_fit_atom_bit_info();
}

/// The reports are written once the design is stored, so that they describe the design on disk; a failure to write
/// them cannot take the commit back.
void write_reports(Tcl_Interp* interp, bool include_fit_report)
{
    RDB_REPORT::write_or_warn("The change report was not saved", ftcl_eco_write_change_report);
    if (include_fit_report && ftcl_eco_eval_command(interp, {"write_fitter_report"}) != TCL_OK)
        msg_warning("The fit report was not saved. {}", atcl_get_result(interp));
    Tcl_ResetResult(interp);
}

int write_design(Tcl_Interp* interp, FITCC_ENV& env, bool include_fit_report)
{
    env.write_out_tdb_netlist(false);
    const int code = ftcl_eco_store_design(interp);
    if (code != TCL_OK)
        return code;
    write_reports(interp, include_fit_report);
    ftcl_eco_unload_design();
    return code;
}

int commit_design(ATCL_ARGS& args)
{
    if (!ftcl_eco_is_design_loaded())
        return args.error("No design is loaded. Load the design with eco_load_design.");
    const SNAPSHOT snapshot = current_snapshot();
    if (snapshot >= SNAPSHOT::PLACED && !ftcl_eco_check_modified_nodes(snapshot == SNAPSHOT::PLACED))
        return TCL_ERROR;

    if (const char* lost = find_lost_essential()) {
        ftcl_eco_post_error("ECO: The design has lost every %s of its source, so it is not stored. Restore a "
                            "checkpoint, or drop the changes with delete_fitter_netlist",
                            lost);
        return TCL_ERROR;
    }

    const std::string& options = ftcl_eco_arg(args, 1);
    const bool include_fit_report = ftcl_eco_has_option(options, "include_fit_rpt");
    const bool skip_write = ftcl_eco_has_option(options, "skip_write");
    const bool skip_tbff = ftcl_eco_has_option(options, "skip_tbff");
    ftcl_debug_print("eco_commit_design: skip_fit_rpts=%d", !include_fit_report);
    ftcl_debug_print("eco_commit_design: skip_write=%d", skip_write);
    ftcl_debug_print("eco_commit_design: skip_tbff=%d", skip_tbff);

    if (!ftcl_eco_check_netlist() || !check_placement()) {
        ftcl_eco_write_change_report();
        return ftcl_eco_set_bool_result(args, false);
    }

    FITCC_ENV& env = *FITCC_ENV::get_env();
    // What the steps below change is part of the commit, as the load's steps are part of the load: a commit that stores
    // nothing leaves a design that had no changes with none. Only such a commit asks, since the count can cost a
    // checksum of the whole design.
    const bool is_as_stored = skip_write && qhd_uncommitted_changes() == 0;
    // The store refuses a design that is not finished; that refusal comes before the commit's own steps, which a
    // timing update leaves no history to take back.
    if (!skip_write) {
        const FTCL_RECOMPILE_PHASE_SCOPE checking(FTCL_RECOMPILE_PHASE::CHECKING);
        require_legal_design(*env.get_chip_db_entry(), snapshot);
    }
    gen_stop_if_asked();
    std::optional<FTCL_RECOMPILE_PHASE_SCOPE> storing(FTCL_RECOMPILE_PHASE::STORING);
    FTCL_ECO_CHANGE_FILING filing;
    COMMIT_HISTORY history(snapshot, skip_write);
    if (snapshot == SNAPSHOT::FINAL && cfg_is_on("eco_recompute_tbff", !skip_tbff)) {
        fdrgn_revert_tbff(&env);
        fdrgn_optimize_tbff(&env);
    }
    if (snapshot == SNAPSHOT::FINAL)
        run_post_fit_steps(env);
    history.stop_if_asked();
    if (skip_write)
        ftcl_debug_print("Skipping write to disk...");
    const std::optional<PICOSECONDS> stored_slack = l_eco_state.stored_worst_setup_slack;
    const bool is_timed = !skip_write && snapshot >= SNAPSHOT::PLACED;
    const std::optional<PICOSECONDS> slack = is_timed ? ftcl_eco_worst_setup_slack() : std::nullopt;
    if (is_timed)
        qhd_record_worst_setup_slack(QHD_DESIGN::current(), TDB_MANAGER::get()->get_constraints(), slack);
    const int code = skip_write ? args.ok() : write_design(args.interp(), env, include_fit_report);
    storing.reset();
    if (code == TCL_OK && slack && stored_slack && *slack < *stored_slack)
        ftcl_eco_post_message("warning", "ECO: The changes took the worst setup slack from %d ps to %d ps",
                              *stored_slack, *slack);
    // Rows stay registered until a commit stores what they describe, since the report on disk describes the design
    // on disk.
    if (code == TCL_OK && !skip_write)
        filing.keep();
    history.finish(code == TCL_OK);
    if (code == TCL_OK && is_as_stored)
        qhd_settle_loaded_design();
    l_eco_state.design_committed |= code == TCL_OK;
    return code;
}

template <bool NETLIST, bool PLACEMENT>
int check(ATCL_ARGS& args)
{
    if (PLACEMENT && !ftcl_eco_require_environment())
        return TCL_ERROR;
    return ftcl_eco_set_bool_result(args, (!NETLIST || ftcl_eco_check_netlist()) && (!PLACEMENT || check_placement()));
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_subcommands{
    {"commit_design", commit_design},
    {"check_netlist", check<true, false>},
    {"check_placement", check<false, true>},
    {"check_netlist_and_placement", check<true, true>},
};

} // namespace

bool ftcl_eco_check_modified_nodes(bool pipeline_registers_may_be_unplaced)
{
    const FTCL_ECO_CONTEXT* context = FTCL_ECO_CONTEXT::get_existing();
    if (!context)
        return true;
    for (const CDB_ATOM_NODE* node : context->get_unconnected_modified_nodes())
        ftcl_eco_post_msg(ftcl_msg_eco_modified_node_unconnected(node->get_string_hpath()));

    const std::vector<CDB_ATOM_NODE*> unplaced =
        context->get_unplaced_modified_nodes(pipeline_registers_may_be_unplaced);
    if (unplaced.empty())
        return true;
    ftcl_eco_post_msg(ftcl_msg_eco_modified_nodes_unplaced());
    for (const CDB_ATOM_NODE* node : unplaced)
        ftcl_eco_post_msg(ftcl_msg_eco_modified_node_unplaced(node->get_string_hpath()));
    return false;
}

bool ftcl_eco_is_cell(const CDB_ATOM_NODE& node)
{
    return node.is_lcell() || node.is_logic_module() || node.is_ff() || node.is_lutram() || node.is_ram() ||
           node.is_mac() || node.is(ATOM_TYPE::DSP_PRIME);
}

FTCL_ECO_ESSENTIALS ftcl_eco_find_essentials(const CDB_ATOM_NETLIST& netlist)
{
    FTCL_ECO_ESSENTIALS found;
    for (const CDB_ATOM_NODE* node : netlist.nodes()) {
        found.has_cells |= ftcl_eco_is_cell(*node);
        found.has_pins |= node->is(ATOM_TYPE::PIN);
        found.has_outputs |= node->is(ATOM_TYPE::PIN) && node->is_output_port();
    }
    return found;
}

bool ftcl_eco_check_ale_legality(const std::vector<CDB_ATOM_NODE*>& nodes)
{
    std::vector<PLACED_ATOM> atoms;
    for (CDB_ATOM_NODE* node : nodes)
        atoms.push_back(
            {node, PLACE_DB::get()->get_device().get_place_info().get_block(node->get_location_index())->z});
    return atoms.empty() || place_check_ale(atoms) == BLOCK_FAULT::NONE;
}
