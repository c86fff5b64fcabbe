// `eco process_script`: a file of ECO commands as one batch.

#include "fitter/ftcl/eco/ftcl_eco_commit.h"
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/eco/ftcl_eco_timing.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/tcl/interpreter.h"

#include <filesystem>
#include <optional>

namespace {

/// Answers the reason, which is left out of the trace that is posted: it becomes the result of process_script. The
/// failing command has often posted it already; else it is posted here, so that the reason comes before where.
std::string report_script_error(Tcl_Interp* interp, const std::string& path, bool is_posted)
{
    // Taken first, since posting evaluates Tcl.
    std::string reason = atcl_get_result(interp);
    const int line = Tcl_GetErrorLine(interp);
    const char* error_info = Tcl_GetVar2(interp, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
    std::string trace = error_info ? error_info : "";
    ftcl_debug_print("Result: %s", atcl_get_result(interp));
    ftcl_debug_print("ERROR in %s (line %d)", path, line);
    ftcl_debug_print("%s", trace);

    // The line of the script says where. Only an error inside a procedure, or in a file that the script read, has
    // more to say, as the host's scripts do: the trace tells the line in each.
    const bool is_deeper = trace.find("\n    (procedure ") != std::string::npos ||
                           trace.find("\n    (file ") != trace.rfind("\n    (file ");
    if (trace.starts_with(reason + "\n"))
        trace.erase(0, reason.size() + 1);
    if (!is_posted)
        ftcl_eco_post_line("error", reason);
    if (is_deeper)
        for (const std::string& trace_line : ftcl_eco_split(trace, '\n'))
            ftcl_eco_post_line("error", trace_line);
    ftcl_eco_post_msg(ftcl_msg_eco_script_fail(line, path));
    return reason;
}

/// What the script changed before an error stays. Where Tcl refused to go deeper, as in a script that runs itself, its
/// error goes on up unreported: every level would report the trace of all the levels below it. An error leaves its
/// reason in `failure`.
bool evaluate_script(Tcl_Interp* interp, const std::string& path, std::string& failure)
{
    eval_words(interp, {"load_package", "::vormlin::eco"});
    const FTCL_ECO_COMMAND_SCOPE::USER_SCRIPT script;
    const MSG_ERROR_WATCH posted;
    const int code = atcl_eval_file(interp, path);
    if (code == TCL_ERROR) {
        atcl_pass_on_limit_error(interp, code);
        failure = report_script_error(interp, path, atcl_get_result(interp) == posted.reason());
    }
    script.finish();
    return code != TCL_ERROR;
}

void dump_design_if_asked(const std::string& base_name)
{
    if (!cfg_is_on("rapid_eco_debug") || !FITCC_ENV::get_env())
        return;
    ftcl_eco_dump_netlist(base_name + ".netlist.dump");
    ftcl_eco_dump_routing(base_name + ".routing.dump");
}

bool run_script(Tcl_Interp* interp, const std::string& path, std::string& failure)
{
    GEN_PROFILE_SCOPE scope("FTCL", "FTCL_ECO_BASIC::process_script");
    ftcl_debug_print("process_script(%s)", path);
    if (std::error_code ignored; !std::filesystem::exists(path, ignored)) {
        ftcl_eco_post_error("ECO: Cannot find the TCL script %s", path);
        return ftcl_eco_refuse("File %s doesn't exist", path);
    }
    try {
        atcl_check_script_file(path);
    } catch (const USER_ERROR& refusal) {
        ftcl_eco_post_error("ECO: %s", refusal.what());
        return ftcl_eco_refuse("%s", refusal.what());
    }
    dump_design_if_asked("rr_pre_eco");
    const bool ok = evaluate_script(interp, path, failure);
    dump_design_if_asked("rr_post_eco");
    return ok;
}

/// Only checkpoints from before the script can be of use once it has ended. Where there were none, as before the commit
/// that follows the script in `vormlin_fit --eco`, the update ends the history unannounced.
void update_timing_after_script(bool began_with_checkpoints)
{
    std::optional<FTCL_ECO_CONTEXT::UNANNOUNCED_RESTARTS> unannounced;
    if (!began_with_checkpoints)
        unannounced.emplace();
    update_timing(true, false);
}

int process_script(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const std::string& path = ftcl_eco_arg(args, 1);
    const bool mimics_legacy = cfg_is_on("eco_mimic_legacy_legalize");
    const bool is_batch = !cfg_is_on("eco_batch_mode_incr_updates");
    if (!mimics_legacy)
        l_eco_state.suppress_errors = cfg_is_on("rapid_eco_suppress_errors") || cfg_is_on("ftcl_eco_suppress_errors");
    RAPID_RECOMPILE_OP::parse_recompile_argument("final -eco " + path);
    if (is_batch)
        ftcl_eco_eval(args.interp(), {"eco", "begin_batch_mode"});
    // Tcl's refusal to go deeper leaves by an exception.
    SCOPE_GUARD end_batch_mode([is_batch] {
        if (is_batch)
            ftcl_eco_end_batch_mode();
    });

    const FTCL_ECO_CONTEXT* context = FTCL_ECO_CONTEXT::get_existing();
    const bool began_with_checkpoints = context && !context->checkpoints.empty();
    std::string failure;
    bool ok = run_script(args.interp(), path, failure);
    // The script's error came first, and may be why the checks below fail.
    const auto refuse = [&] { return failure.empty() ? ftcl_eco_set_bool_result(args, false) : args.error(failure); };
    end_batch_mode.dismiss();
    if (is_batch) {
        if (!ftcl_eco_check_modified_nodes(false))
            return refuse();
        ftcl_eco_end_batch_mode();
    }
    // eco_commit_design stores the design and unloads it, which ends a script's work as well as its last line does.
    if (!FITCC_ENV::get_env() && ok && failure.empty() && l_eco_state.design_committed)
        return args.ok(1);
    if (!FITCC_ENV::get_env()) {
        ftcl_eco_post_error("ECO: Design is unloaded during ECO processing. Remove commands that unload the project, "
                            "and try again.");
        return refuse();
    }

    if (!failure.empty())
        return refuse();
    if (ok && mimics_legacy)
        ok = ftcl_eco_legacy_legalize();
    else if (ok)
        update_timing_after_script(began_with_checkpoints);
    return ftcl_eco_set_bool_result(args, ok);
}

const FTCL_ECO_FLOW_SUBCOMMANDS l_subcommands{{"process_script", process_script}};

} // namespace
