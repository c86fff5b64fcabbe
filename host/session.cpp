#include "host/session.h"

#include "host/commands/settings.h"
#include "host/design_guard.h"
#include "host/run_end.h"
#include "host/shell.h"
#include "platform/core/debug_channel.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/files.h"
#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/project/store_record.h"
#include "platform/tcl/package.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
// in any input, a failed stage, a Ctrl-C or a killed process leaves it as it was.
void fit_design(Tcl_Interp* interp, const HOST_OPTIONS& options)
{
    const FIO_PATH design = options.words.front();
    host_start_fit_clock();
    const QHD_PROJECT& draft = QHD_PROJECT::create_draft(
        {.name = design.stem(), .blif = design, .device = options.device, .seed = options.seed});
    const std::string kept = std::filesystem::exists(draft.get_lasting_directory())
                                 ? fmt::format("project {} is as it was", draft.get_revision_name())
                                 : fmt::format("no project {} was made", draft.get_revision_name());
    const std::string& sdc_file = options.sdc_file;
    SCOPE_GUARD discard_draft(QHD_PROJECT::close);
    try {
        host_run_interruptibly(interp, [&] {
            if (!sdc_file.empty()) {
                const HOST_FIT_RUNNING running; // the draft stays open through the SDC file
                eval_words_or_throw(interp, {"read_sdc", sdc_file});
            }
            eval_words_or_throw(interp, {"run_fit"});
        });
    } catch (const ATCL_LIMIT_ERROR&) {
        throw USER_ERROR("{}: the fit stopped, and {}", atcl_get_result(interp), kept);
    }
    discard_draft.dismiss();
    QHD_PROJECT::publish_draft();
}

// `eco` reports most failures by the result 0 and not by a Tcl error. A reason that the step posted first, an error or
// else a warning, has been said, with where it arose after it, and is not said again. `failure` makes the error's text
// from the reason, which is empty or begins with ": ".
void run_eco_step(Tcl_Interp* interp, const std::vector<std::string>& words,
                  const std::function<std::string(const std::string& reason)>& failure)
{
    const MSG_ERROR_WATCH posted;
    if (eval_words(interp, words) == TCL_OK && atcl_get_int_result(interp) != 0)
        return;
    std::string reason = atcl_get_int_result(interp) ? "" : atcl_get_result(interp);
    if (reason == posted.first_error() || reason == posted.first_warning())
        reason.clear();
    throw USER_ERROR("{}", failure(reason.empty() ? "" : ": " + reason));
}

// What an ECO run stored into its project, from the store's own record of what this process wrote, as its last line
// says it: "eco_commit_design at line 2 stored the final snapshot". Empty while it has stored nothing.
class ECO_STORES {
public:
    ECO_STORES() : m_count(qhd_stores().size()), m_project(QHD_PROJECT::current().get_identity()) {}

    std::string described() const
    {
        std::vector<std::string> calls;
        std::vector<std::string> snapshots;
        for (const QHD_STORE& store : qhd_stores_since(m_count, m_project)) {
            const QHD_STORE_ORIGIN& origin = store.origin;
            add_once(calls, origin.line > 0 ? fmt::format("{} at line {}", origin.command, origin.line)
                                            : "the commit after the script");
            add_once(snapshots, qhd_snapshot_name(store.snapshot));
        }
        if (calls.empty())
            return {};
        return fmt::format("{} stored the {} snapshot{}", fmt::join(calls, " and "), fmt::join(snapshots, ", "),
                           snapshots.size() > 1 ? "s" : "");
    }

    // Of a run that failed: what it stored, and the line of the script after which nothing was.
    std::string described_at_failure() const
    {
        int last_line = 0;
        for (const QHD_STORE& store : qhd_stores_since(m_count, m_project))
            last_line = std::max(last_line, store.origin.line);
        return fmt::format("{}, and nothing after line {} was committed", described(), last_line);
    }

private:
    static void add_once(std::vector<std::string>& list, std::string item)
    {
        if (std::ranges::find(list, item) == list.end())
            list.push_back(std::move(item));
    }

    size_t m_count;
    QHD_PROJECT_IDENTITY m_project;
};

// The design is committed to the project where the script left changes. A run that fails says what it stored, and
// drops the rest, so that its last line is that.
void run_eco_script(Tcl_Interp* interp, const std::string& script, const ECO_STORES& stores)
{
    host_set_eco_running(true);
    const SCOPE_GUARD eco_ended([] { host_set_eco_running(false); });
    SCOPE_GUARD drop_on_failure([interp] { eval_words(interp, {"delete_fitter_netlist"}); });
    // `exit 0` ends the script, and the commit follows as at its end; another status ends the run, saying what it
    // stored first.
    host_run_ending_at_exit(
        interp,
        [&] {
            run_eco_step(interp, {"eco", "process_script", script}, [&](const std::string& reason) {
                return stores.described().empty()
                           ? "The ECO script failed, and nothing was committed" + reason
                           : fmt::format("The ECO script failed after {}{}", stores.described_at_failure(), reason);
            });
        },
        [&](int status) {
            if (stores.described().empty())
                return;
            // Whatever captured messages is never given them back.
            msg_get_default_report().end_captures();
            msg_info("Project {}: the script ended with exit {} after {}", QHD_PROJECT::current().get_revision_name(),
                     status, stores.described_at_failure());
        });
    // A script that ends with a commit of its own has unloaded the design.
    if (eval_words(interp, {"eco", "check_design_loaded"}) == TCL_OK ||
        eval_words(interp, {"eco", "check_design_committed"}) != TCL_OK)
        run_eco_step(interp, {"eco", "commit_design"}, [&](const std::string& reason) {
            return stores.described().empty()
                       ? "Cannot commit the changed design" + reason
                       : fmt::format("Cannot commit the changed design after {}{}", stores.described(), reason);
        });
    drop_on_failure.dismiss();
}

void apply_eco(Tcl_Interp* interp, const std::string& script, const std::string& project)
{
    eval_words_or_throw(interp, {"project_open", project});
    const ECO_STORES stores;
    eval_words_or_throw(interp, {"load_package", "eco_advanced"});
    run_eco_step(interp, {"eco", "load_design"},
                 [](const std::string& reason) { return "Cannot load the fitted design" + reason; });
    run_eco_script(interp, script, stores);
    const std::string stored = stores.described();
    const std::string name = QHD_PROJECT::current().get_revision_name();
    eval_words_or_throw(interp, {"project_close"});
    msg_info("Project {}: {}", name, stored.empty() ? "nothing was stored" : stored);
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
    host_end_by_signals("the run ends");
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
