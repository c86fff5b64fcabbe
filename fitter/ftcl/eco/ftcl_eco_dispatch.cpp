#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/eco/ftcl_eco_tcl.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/frame/messages.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_read_only_error.h"
#include "platform/tcl/cancel.h"

#include <fmt/ranges.h>

#include <unordered_map>

namespace {

constexpr std::string_view LEGACY_PREFIX = "__legacy_";

template <class SUBCOMMAND>
std::unordered_map<std::string_view, SUBCOMMAND>& table_of()
{
    static std::unordered_map<std::string_view, SUBCOMMAND> table;
    return table;
}

template <class SUBCOMMAND>
void declare(std::initializer_list<SUBCOMMAND> subcommands)
{
    for (const SUBCOMMAND& subcommand : subcommands) {
        const bool is_new = table_of<SUBCOMMAND>().emplace(subcommand.name, subcommand).second;
        MSG_ASSERT(is_new);
    }
}

std::string unknown_subcommand_text(const std::string& name)
{
    std::vector<std::string> names;
    for (const auto& [known, subcommand] : table_of<FTCL_ECO_FLOW_SUBCOMMAND>())
        names.emplace_back(known);
    for (const auto& [known, subcommand] : table_of<FTCL_ECO_SUBCOMMAND>())
        if (known != LEGACY_PREFIX)
            names.emplace_back(known);
    const std::vector<std::string> closest = gen_closest_words(name, names);
    return closest.empty() ? "No such subcommand" : "No such subcommand; " + gen_closest_phrase(closest);
}

bool refuse_unsupported(ATCL_ARGS& args)
{
    ftcl_debug_print("Unsupported command: %s %s", ftcl_eco_subcommand(args), ftcl_eco_arg(args, 1));
    ftcl_eco_note_refusal(unknown_subcommand_text(ftcl_eco_subcommand(args)));
    return false;
}

bool is_bare_number(const std::string& result)
{
    return gen_parse_number<double>(result).has_value();
}

/// Gathers why the subcommand that it watches failed: what it posted, else the first refusal that it, or a
/// subcommand that it ran, traced. Most refusals are only debug lines, and many failures post nothing.
class REFUSAL_WATCH {
public:
    REFUSAL_WATCH() : m_outer(std::exchange(s_innermost, this)) {}
    ~REFUSAL_WATCH() { s_innermost = m_outer; }
    REFUSAL_WATCH(const REFUSAL_WATCH&) = delete;
    REFUSAL_WATCH& operator=(const REFUSAL_WATCH&) = delete;

    static void note(const std::string& reason)
    {
        if (s_innermost && s_innermost->m_first_refusal.empty())
            s_innermost->m_first_refusal = reason;
    }

    /// The user is told why, or else the subcommand that ran this one is. In batch mode the reason is the result,
    /// for the error; outside it the result stays the 0 that callers test.
    void explain(const ATCL_ARGS& args) const
    {
        const std::string result = atcl_get_result(args.interp());
        std::string reason = m_messages.reason();
        if (reason.empty()) {
            reason = stated_reason(args, result);
            if (reason.empty())
                return;
            if (FTCL_ECO_COMMAND_SCOPE::runs_for_user())
                ftcl_eco_post_error_text(reason);
            else if (m_outer)
                m_outer->note(reason);
        }
        atcl_set_result(args.interp(), l_eco_state.batch && is_bare_number(result) ? reason : result);
    }

private:
    /// Empty for a primitive of a ::vormlin::eco command that gave no reason, for which the dispatcher posts that the
    /// command failed.
    std::string stated_reason(const ATCL_ARGS& args, const std::string& result) const
    {
        const std::string& name = ftcl_eco_subcommand(args);
        const bool is_legacy = name.starts_with(LEGACY_PREFIX);
        const std::string command =
            is_legacy ? name.substr(LEGACY_PREFIX.size()) : fmt::format("eco {}", gen_quoted_word(name));
        if (!result.empty() && !is_bare_number(result))
            return result;
        if (!m_first_refusal.empty())
            return fmt::format("ECO: {}: {}", command, m_first_refusal);
        return is_legacy ? "" : fmt::format("ECO: {} failed", command);
    }

    MSG_ERROR_WATCH m_messages;
    std::string m_first_refusal;
    REFUSAL_WATCH* m_outer;
    static inline REFUSAL_WATCH* s_innermost = nullptr;
};

FTCL_ECO_SUBCOMMAND find_subcommand(std::string_view name)
{
    const auto& table = table_of<FTCL_ECO_SUBCOMMAND>();
    const auto found = table.find(name.starts_with(LEGACY_PREFIX) ? LEGACY_PREFIX : name);
    return found != table.end() ? found->second
                                : FTCL_ECO_SUBCOMMAND{name, FTCL_ECO_KIND::OPERATION, refuse_unsupported};
}

bool answer(const ATCL_ARGS& args, bool ok)
{
    args.ok(ok);
    return ok;
}

bool run_edit(const FTCL_ECO_SUBCOMMAND& subcommand, ATCL_ARGS& args)
{
    FTCL_ECO_ROLLBACK rollback;
    // The database refuses what an edit's own checks let into a read-only partition; the edit is refused, as others.
    try {
        if (!subcommand.handler(args))
            return false;
    } catch (const CDB_READ_ONLY_ERROR& refusal) {
        ftcl_eco_note_refusal(refusal.what());
        return false;
    }
    rollback.dismiss();
    return true;
}

/// `entry` is the stack entry that the subcommand pushed. Subcommands that its handler evaluated have pushed theirs
/// above.
bool legalize(const ATCL_ARGS& args, size_t entry, bool undo_on_failure)
{
    args.ok();
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    if (context.legalize(l_eco_state.batch ? args.interp() : nullptr) == VCM_IMPLEMENT_STATUS::OK)
        return answer(args, true);
    if (undo_on_failure && entry < context.checkpoints.size())
        context.undo_to(entry);
    return false;
}

bool run_checkpointed(const FTCL_ECO_SUBCOMMAND& subcommand, ATCL_ARGS& args)
{
    const bool auto_legalize = l_eco_state.auto_legalize;
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    const size_t entry = context.checkpoints.size();
    context.checkpoints.push_back(context.get_checkpoint_id());
    // A subcommand that a Ctrl-C stopped has taken back what it did, and its entries go too: the history is as it was.
    const uint64_t serial = context.serial;
    SCOPE_GUARD stopped([serial, entry, interp = args.interp(), exceptions = std::uncaught_exceptions()] {
        FTCL_ECO_CONTEXT* now = FTCL_ECO_CONTEXT::get_existing();
        const bool is_stopped = std::uncaught_exceptions() > exceptions || atcl_is_cancelled(interp);
        if (is_stopped && now && now->serial == serial && now->checkpoints.size() > entry)
            now->checkpoints.resize(entry);
    });

    if (subcommand.kind == FTCL_ECO_KIND::OPERATION)
        return answer(args, subcommand.handler(args));
    if (subcommand.kind == FTCL_ECO_KIND::LEGALIZE)
        return legalize(args, entry, subcommand.handler(args));

    FTCL_ECO_CHANGE_SCOPE changes(static_cast<int>(entry));
    const bool is_accepted = run_edit(subcommand, args);
    const bool ok = is_accepted && auto_legalize ? legalize(args, entry, true) : answer(args, is_accepted);
    if (ok)
        changes.keep();
    return ok;
}

} // namespace

FTCL_ECO_SUBCOMMANDS::FTCL_ECO_SUBCOMMANDS(std::initializer_list<FTCL_ECO_SUBCOMMAND> subcommands)
{
    declare(subcommands);
}

FTCL_ECO_FLOW_SUBCOMMANDS::FTCL_ECO_FLOW_SUBCOMMANDS(std::initializer_list<FTCL_ECO_FLOW_SUBCOMMAND> subcommands)
{
    declare(subcommands);
}

bool ftcl_eco_process_command(ATCL_ARGS& args)
{
    const FTCL_ECO_SUBCOMMAND subcommand = find_subcommand(ftcl_eco_subcommand(args));
    FTCL_ECO_CONTEXT::get();
    if (subcommand.kind == FTCL_ECO_KIND::QUERY)
        return subcommand.handler(args);
    if (subcommand.kind == FTCL_ECO_KIND::MODE)
        return answer(args, subcommand.handler(args));
    return run_checkpointed(subcommand, args);
}

int ftcl_eco_dispatch(ATCL_ARGS& args)
{
    if (!ftcl_eco_require_design())
        return TCL_ERROR;
    const REFUSAL_WATCH refusals;
    const FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    const uint64_t serial = context.serial;
    const size_t entries = context.checkpoints.size();
    if (ftcl_eco_process_command(args))
        return TCL_OK;

    const std::string& name = ftcl_eco_subcommand(args);
    ftcl_debug_print("ECO command failed: %s", name);
    refusals.explain(args);
    // Each of these stands for the command of ::vormlin::eco that the user called, named as it is without the prefix.
    if (name.starts_with(LEGACY_PREFIX))
        ftcl_eco_post_msg(ftcl_msg_eco_command_failed(std::string_view(name).substr(LEGACY_PREFIX.size())));
    if (!l_eco_state.batch)
        return TCL_OK;
    // A refusal that is an error changes nothing, not even the checkpoint that a refused edit takes in a session.
    if (FTCL_ECO_CONTEXT* now = FTCL_ECO_CONTEXT::get_existing();
        now && now->serial == serial && now->checkpoints.size() > entries)
        now->undo_to(entries);
    return TCL_ERROR;
}

void ftcl_eco_note_refusal(const std::string& reason)
{
    ftcl_debug_print("%s", reason);
    REFUSAL_WATCH::note(reason);
}

int ftcl_eco_command(ATCL_ARGS& args)
{
    GEN_PROFILE_SCOPE scope("FTCL", "eco_command", "ECO");
    const FTCL_ECO_COMMAND_SCOPE command;
    ftcl_debug_print("ECO_COMMAND: %s", ftcl_eco_subcommand(args));
    ftcl_debug_print("ECO_COMMAND_ARG: %s", ftcl_eco_arg(args, 1));
    const auto& flows = table_of<FTCL_ECO_FLOW_SUBCOMMAND>();
    const std::string& name = ftcl_eco_subcommand(args);
    // A flow such as a script keeps what its steps did.
    if (const auto flow = flows.find(name); flow != flows.end())
        return flow->second.handler(args);
    // Without a design an unknown one would be told to load one, which would not help.
    if (!name.starts_with(LEGACY_PREFIX) && !table_of<FTCL_ECO_SUBCOMMAND>().contains(name) &&
        !ftcl_eco_is_design_loaded())
        return args.error(fmt::format("ECO: eco {}: {}", gen_quoted_word(name), unknown_subcommand_text(name)));
    const int code = ftcl_eco_dispatch(args);
    if (code == TCL_ERROR)
        command.take_back();
    return code;
}
