// The subcommands through which a rapid recompile is asked for: they load the design, recompile, tap and commit.

#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile.h"
#include "fitter/ftcl/recompile/ftcl_eco_recompile_phases.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/qhd_design.h"
#include "platform/project/qhd_project.h"
#include "platform/project/uncommitted_changes.h"
#include "platform/reports/fit_messages.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/interpreter.h"
#include "platform/timing/tdb_manager.h"

#include <fmt/format.h>

namespace {

/// The last recompile had to load the design itself.
bool l_tried_recompile_flow = false;

/// None while no project is open.
std::optional<FAMILY> ftcl_eco_get_project_family()
{
    const QHD_PROJECT* project = QHD_PROJECT::get();
    return project ? std::optional(project->get_device_parameters().family) : std::nullopt;
}

bool family_needs_classic_recompile()
{
    const std::optional<FAMILY> family = ftcl_eco_get_project_family();
    return !family || is_vh_family(*family);
}

bool load_final_design(const ATCL_ARGS& args)
{
    if (family_needs_classic_recompile()) {
        const std::optional<FAMILY> family = ftcl_eco_get_project_family();
        return ftcl_eco_refuse("ECO RR not supported for family %d - running legacy RR flow...",
                               family ? enum_number(*family) : 0);
    }
    l_tried_recompile_flow = true;
    frpt_create_split_fit_message_report("plan");
    if (eval_words(args.interp(), {"create_fitter_netlist", "-stage", "finalize", "-snapshot", "final"}) == TCL_OK)
        eval_words(args.interp(), {"eco", "load_design"});
    else
        ftcl_eco_post_error("ECO: %s", atcl_get_result(args.interp()));
    return ftcl_eco_is_design_loaded() ||
           ftcl_eco_refuse("ECO: Failed to load design for %s", ftcl_eco_subcommand(args));
}

// A recompile takes the fitted design to the project's source, which would drop the edits that are not committed.
// One that a Ctrl-C or a want of memory stopped drops the design again if it loaded it.
int load_and_recompile(ATCL_ARGS& args)
{
    qhd_require_no_uncommitted_changes();
    l_tried_recompile_flow = false;
    if (!cfg_is_on("fit_try_micro_rr_flow", true))
        return args.ok(ftcl_eco_refuse("ECO RR disabled by INI - running legacy RR flow..."));
    const bool had_design = ftcl_eco_is_design_loaded();
    Tcl_Interp* interp = args.interp();
    const SCOPE_GUARD drop_loaded([interp, had_design, exceptions = std::uncaught_exceptions()] {
        if (had_design || !atcl_is_stopping(interp, exceptions))
            return;
        const ATCL_CLEANUP_SPAN cleanup(interp);
        eval_words(interp, {"eco", "unload_design"});
        eval_words(interp, {"delete_fitter_netlist"});
    });
    return had_design || load_final_design(args) ? ftcl_eco_dispatch(args) : args.ok(0);
}

int tried_recompile_flow(ATCL_ARGS& args)
{
    return args.ok(l_tried_recompile_flow);
}

int recompile_flow_try_classic(ATCL_ARGS& args)
{
    bool classic = cfg_is_on("eco_recompile_fallback") || cfg_is_on("rr_classic_enabled");
    if (!classic && family_needs_classic_recompile()) {
        ftcl_debug_print("Enabling classic RR for D10...");
        classic = true;
    }
    ftcl_debug_print("RR-CLASSIC: %d", classic);
    return args.ok(classic);
}

bool recompile_logic(Tcl_Interp* interp)
{
    GEN_PROFILE_SCOPE scope("FTCL", "rr_work");
    if (FTCL_ECO_RECOMPILE::run_rapid_recompile(interp))
        return true;
    if (!cfg_is_on("eco_recompile_fallback"))
        return ftcl_eco_refuse("ECO Recompile Flow Failed!");
    ftcl_eco_eval(interp, {"eco", "unload_design"});
    ftcl_eco_eval(interp, {"delete_fitter_netlist"});
    return false;
}

bool reconnect_taps(Tcl_Interp* interp)
{
    if (!ftcl_eco_eval_int(interp, {"rr", "get_info", "qsyn_skipped"}) && !cfg_is_on("rr_eco_always_run_spam", true))
        return true;
    GEN_PROFILE_SCOPE scope("FTCL", "rr_slk_work");
    if (!ftcl_eco_eval_int(interp, {"eco", "process_slk"}))
        return false;
    ftcl_eco_eval(interp, {"eco", "report_slk"});
    return true;
}

/// The design's checks and the disk can both refuse it.
bool commit(Tcl_Interp* interp)
{
    GEN_PROFILE_SCOPE scope("FTCL", "rr_commit");
    const bool skips_borrowing = cfg_is_on("eco_rr_skip_tbff", true);
    if (skips_borrowing && l_eco_state.borrowing_registers > 0)
        ftcl_eco_post_message("warning",
                              "ECO: The recompile stores the design without the time that %d fabric register(s) "
                              "borrowed in the fit, so its slacks are those of the ECO session. set_setting "
                              "eco_rr_skip_tbff off before the recompile keeps borrowing",
                              l_eco_state.borrowing_registers);
    const char* options = skips_borrowing ? "include_fit_rpt,skip_tbff" : "include_fit_rpt";
    // What the recompile placed, routed and timed, it did under the constraints of now, not those of the fit.
    qhd_record_fit_constraints(QHD_DESIGN::current(), TDB_MANAGER::get()->get_constraints());
    if (eval_words(interp, {"eco", "commit_design", options}) == TCL_OK)
        return true;
    if (!atcl_get_int_result(interp) && !atcl_get_result(interp).empty())
        ftcl_eco_post_error("ECO: %s", atcl_get_result(interp));
    return false;
}

/// What the journal does not hold: which partitions are read-only.
class PARTITION_STATES {
public:
    PARTITION_STATES()
    {
        for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
            m_read_only.emplace_back(partition, partition->get_state().is_read_only());
    }

    void restore() const
    {
        if (QHD_DESIGN::get() != m_design)
            return;
        for (const auto& [partition, read_only] : m_read_only)
            partition->get_state().set_read_only(read_only);
    }

private:
    const QHD_DESIGN* m_design = QHD_DESIGN::get();
    std::vector<std::pair<const QHD_PARTITION*, bool>> m_read_only;
};

/// Where the time of a recompile went, for whoever measures it.
class PHASE_REPORT {
public:
    ~PHASE_REPORT()
    {
        const auto after = ftcl_recompile_phase_seconds();
        std::string phases;
        for (size_t phase = 0; phase < after.size(); ++phase)
            phases += fmt::format("{} {:.3f}, ", FTCL_RECOMPILE_PHASE_NAMES[phase], after[phase] - m_before[phase]);
        ftcl_debug_print("RECOMPILE: seconds of %sin all %s", phases, fmt::format("{:.3f}", m_stopwatch.seconds()));
    }

private:
    const std::array<double, FTCL_RECOMPILE_PHASE_NAMES.size()> m_before = ftcl_recompile_phase_seconds();
    const GEN_STOPWATCH m_stopwatch{};
};

// Until the commit has stored the design, a Ctrl-C takes back the whole recompile, with the user's undo history; once
// it has, the recompile stands, and the stop comes too late. A recompile that fails goes as far as it got. However it
// ends, the partitions that its resynthesis opened are read-only again, as the load left them.
bool recompile_flow(ATCL_ARGS& args)
{
    Tcl_Interp* interp = args.interp();
    const PHASE_REPORT report;
    // The recompile's own checkpoints, and those of the design that it replaces, are of no use to anybody after it.
    const FTCL_ECO_CONTEXT::UNANNOUNCED_RESTARTS unannounced;
    const PARTITION_STATES partitions;
    CDB_JOURNAL::ROLLBACK rollback;
    FTCL_ECO_CONTEXT::SET_ASIDE history;
    const SCOPE_GUARD restore_partitions([&partitions] { partitions.restore(); });
    bool is_stored = false;
    const bool ok = recompile_logic(interp) && reconnect_taps(interp) && (is_stored = commit(interp));
    if (!is_stored && atcl_is_cancelled(interp))
        return false;
    history.dismiss();
    rollback.dismiss();
    return ok;
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_flow_subcommands{
    {"recompile_flow", load_and_recompile},
    {"rapid_recompile_fitter_flow", load_and_recompile},
    {"tried_recompile_flow", tried_recompile_flow},
    {"tried_rapid_recompile_fitter_flow", tried_recompile_flow},
    {"recompile_flow_try_classic", recompile_flow_try_classic},
};

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"recompile_flow", FTCL_ECO_KIND::OPERATION, recompile_flow},
    {"rapid_recompile_fitter_flow", FTCL_ECO_KIND::OPERATION, recompile_flow},
};

} // namespace
