#include "host/session.h"

#include "host/commands/settings.h"
#include "host/design_guard.h"
#include "host/shell.h"
#include "platform/core/debug_channel.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/files.h"
#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/project/qhd_project.h"
#include "platform/tcl/package.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Closed when the run ends, after the last message.
FIO_OUTPUT_FILE open_log(const std::string& file)
{
    FIO_OUTPUT_FILE log = file.empty() ? FIO_OUTPUT_FILE(nullptr, std::fclose) : fio_open_to_write(file);
    msg_get_default_report().set_log(log.get());
    return log;
}

void apply_settings(const HOST_OPTIONS& options)
{
    for (const auto& [key, value] : options.settings)
        host_give_setting(key, value);
    for (const std::string& tag : options.debug_channels)
        MSG_DEBUG_CHANNEL::get(tag).set_level(MSG_DEBUG_LEVEL);
}

void load_library(std::string_view name)
{
    if (!thr_drl_load(name))
        throw USER_ERROR("Cannot load {}: {}", name, thr_drl_get_error());
}

void load_libraries()
{
    const ATCL_STATIC_LOADING loading;
    load_library("vormlin_flow"); // brings netforge
    if (atcl_is_dynamically_loading())
        return;
    load_library("ecoshell");
    load_library("stagebench");
}

// The fit is made in a draft, so that a project of the same name is replaced only by a fit that finished: a mistake
// in any input, a failed stage or a killed process leaves it as it was.
void fit_design(Tcl_Interp* interp, const HOST_OPTIONS& options)
{
    const FIO_PATH design = options.words.front();
    QHD_PROJECT::create_draft({.name = design.stem(), .blif = design, .device = options.device, .seed = options.seed});
    const std::string& sdc_file = options.sdc_file;
    SCOPE_GUARD discard_draft(QHD_PROJECT::close);
    if (!sdc_file.empty()) {
        const HOST_FIT_RUNNING running; // the draft stays open through the SDC file
        eval_words_or_throw(interp, {"read_sdc", sdc_file});
    }
    eval_words_or_throw(interp, {"run_fit"});
    discard_draft.dismiss();
    QHD_PROJECT::publish_draft();
}

// `eco` reports most failures by the result 0 and not by a Tcl error. A reason that the step posted first, an error or
// else a warning, has been said, with where it arose after it, and is not said again.
void run_eco_step(Tcl_Interp* interp, const std::vector<std::string>& words, std::string_view failure)
{
    const MSG_ERROR_WATCH posted;
    if (eval_words(interp, words) == TCL_OK && atcl_get_int_result(interp) != 0)
        return;
    std::string reason = atcl_get_int_result(interp) ? "" : atcl_get_result(interp);
    if (reason == posted.first_error() || reason == posted.first_warning())
        reason.clear();
    throw USER_ERROR("{}{}{}", failure, reason.empty() ? "" : ": ", reason);
}

void apply_eco(Tcl_Interp* interp, const std::string& script, const std::string& project)
{
    eval_words_or_throw(interp, {"project_open", project});
    eval_words_or_throw(interp, {"load_package", "eco_advanced"});
    run_eco_step(interp, {"eco", "load_design"}, "Cannot load the fitted design");
    host_set_eco_running(true);
    const SCOPE_GUARD eco_ended([] { host_set_eco_running(false); });
    // `exit 0` ends the script, and the commit follows as at its end.
    host_run_ending_at_exit(interp, [&] {
        run_eco_step(interp, {"eco", "process_script", script}, "The ECO script failed, and nothing was committed");
    });
    // A script that ends with a commit of its own has unloaded the design.
    if (eval_words(interp, {"eco", "check_design_loaded"}) == TCL_OK ||
        eval_words(interp, {"eco", "check_design_committed"}) != TCL_OK)
        run_eco_step(interp, {"eco", "commit_design"}, "Cannot commit the changed design");
    eval_words_or_throw(interp, {"project_close"});
}

bool run_mode(Tcl_Interp* interp, const HOST_OPTIONS& options)
{
    switch (options.mode) {
    case HOST_OPTIONS::MODE::FIT: fit_design(interp, options); break;
    case HOST_OPTIONS::MODE::SCRIPT: return host_run_script(interp, options.script, options.words);
    case HOST_OPTIONS::MODE::ECO: apply_eco(interp, options.script, options.words.front()); break;
    case HOST_OPTIONS::MODE::SHELL: return host_run_shell(interp);
    }
    return true;
}

} // namespace

int host_run(const HOST_OPTIONS& options)
{
    msg_get_default_report().set_quiet(options.is_quiet);
    // Also when a script ends the process with `exit`.
    Tcl_CreateExitHandler(
        [](ClientData) {
            try {
                host_warn_of_unread_settings();
            } catch (const std::exception&) {
                // Nothing may pass through Tcl's C frames; the warnings are all that is lost.
            }
        },
        nullptr);
    FIO_OUTPUT_FILE log(nullptr, std::fclose);
    const SCOPE_GUARD no_log([] { msg_get_default_report().set_log(nullptr); });
    try {
        log = open_log(options.log_file);
        apply_settings(options);
        load_libraries();
        const ATCL_INTERPRETER interpreter;
        eval_words_or_throw(interpreter.get(), {"load_package", "host"});
        const bool ok = run_mode(interpreter.get(), options);
        host_warn_of_unread_settings();
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        try {
            msg_error("{}", gen_describe_failure(error));
        } catch (const std::exception&) {
            std::fputs("Error: Out of memory\n", stderr);
        }
        return EXIT_FAILURE;
    }
}
