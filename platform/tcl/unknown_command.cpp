#include "platform/tcl/unknown_command.h"

#include "platform/core/text.h"
#include "platform/tcl/interpreter.h"
#include "platform/tcl/package.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace {

constexpr const char* HANDLER = "::vormlin::unknown";

std::vector<const ATCL_UNSUPPORTED_COMMANDS*>& unsupported_tables()
{
    static std::vector<const ATCL_UNSUPPORTED_COMMANDS*> tables;
    return tables;
}

std::string hint_for(Tcl_Interp* interp, const std::string& name)
{
    if (const std::optional<std::string> reason = ATCL_UNSUPPORTED_COMMANDS::reason_for(name))
        return ". " + *reason;
    if (const std::optional<std::string> package = ATCL_PACKAGE::package_of(name))
        return fmt::format(". It is a command of the package {}: run load_package {} first", *package, *package);
    // A name nearest one that nothing here answers to is that one mistyped, and not another command of its language.
    std::vector<std::string> candidates = atcl_command_names(interp);
    const std::vector<std::string> unsupported = ATCL_UNSUPPORTED_COMMANDS::names();
    candidates.insert(candidates.end(), unsupported.begin(), unsupported.end());
    std::vector<std::string> closest = gen_closest_words(name, candidates);
    if (!closest.empty())
        if (const std::optional<std::string> reason = ATCL_UNSUPPORTED_COMMANDS::reason_for(closest.front()))
            return fmt::format(". The closest command is {}. {}", closest.front(), *reason);
    std::erase_if(closest, [](const std::string& word) { return ATCL_UNSUPPORTED_COMMANDS::reason_for(word); });
    return closest.empty() ? std::string() : ". " + gen_closest_phrase(closest, "The closest", "command");
}

// Only Tcl's failure to find a command gets the hint, so that a command that `unknown` found and ran keeps its own
// error.
int run_hinted_unknown(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    std::vector<Tcl_Obj*> words{Tcl_NewStringObj("::unknown", -1)};
    words.insert(words.end(), objv + 1, objv + objc);
    for (Tcl_Obj* word : words)
        Tcl_IncrRefCount(word);
    const int code = Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), 0);
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    if (code != TCL_ERROR || objc < 2)
        return code;

    Tcl_Obj* error_code = Tcl_GetVar2Ex(interp, "errorCode", nullptr, TCL_GLOBAL_ONLY);
    const std::optional<std::vector<std::string>> fault = atcl_split_list(error_code ? Tcl_GetString(error_code) : "");
    const std::string name = Tcl_GetString(objv[1]);
    if (!fault || *fault != std::vector<std::string>{"TCL", "LOOKUP", "COMMAND", name})
        return code;
    // Taken first, since looking for the hint evaluates Tcl. The error is made anew, so that its trace begins with the
    // reason as the result gives it.
    Tcl_IncrRefCount(error_code);
    std::string reason = atcl_get_result(interp);
    reason += hint_for(interp, name);
    Tcl_ResetResult(interp);
    atcl_set_result(interp, reason);
    Tcl_SetObjErrorCode(interp, error_code);
    Tcl_DecrRefCount(error_code);
    return TCL_ERROR;
}

// Called by Tcl with the words of the unknown command, so that no exception may leave it.
int hinted_unknown(ClientData /*data*/, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) noexcept
{
    try {
        return run_hinted_unknown(interp, objc, objv);
    } catch (...) {
        // The words of the hint could not be had. Tcl allocates these with its own allocator.
        Tcl_ResetResult(interp);
        Tcl_SetObjResult(interp, Tcl_NewStringObj("Out of memory", -1));
        atcl_set_memory_error_code(interp);
        return TCL_ERROR;
    }
}

} // namespace

std::vector<std::string> atcl_command_names(Tcl_Interp* interp)
{
    std::vector<std::string> names;
    const std::string result = atcl_get_result(interp);
    if (eval_words(interp, {"info", "commands"}) == TCL_OK)
        names = atcl_split_list(atcl_get_result(interp)).value_or(names);
    atcl_set_result(interp, result);
    for (const ATCL_COMMAND_GROUP& group : atcl_declared_commands(interp))
        for (const ATCL_CMD* command : group.commands)
            names.emplace_back(command->name);
    return names;
}

void atcl_hint_unknown_commands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, HANDLER, hinted_unknown, nullptr, nullptr);
    Tcl_Obj* handler = Tcl_NewStringObj(HANDLER, -1);
    Tcl_IncrRefCount(handler);
    Tcl_SetNamespaceUnknownHandler(interp, Tcl_GetGlobalNamespace(interp), handler);
    Tcl_DecrRefCount(handler);
}

ATCL_UNSUPPORTED_COMMANDS::ATCL_UNSUPPORTED_COMMANDS(std::vector<std::string_view> names, std::string_view reason)
    : m_names(std::move(names)), m_reason(reason)
{
    unsupported_tables().push_back(this);
}

ATCL_UNSUPPORTED_COMMANDS::~ATCL_UNSUPPORTED_COMMANDS()
{
    std::erase(unsupported_tables(), this);
}

std::vector<std::string> ATCL_UNSUPPORTED_COMMANDS::names()
{
    std::vector<std::string> names;
    for (const ATCL_UNSUPPORTED_COMMANDS* table : unsupported_tables())
        names.insert(names.end(), table->m_names.begin(), table->m_names.end());
    return names;
}

std::optional<std::string> ATCL_UNSUPPORTED_COMMANDS::reason_for(std::string_view name)
{
    for (const ATCL_UNSUPPORTED_COMMANDS* table : unsupported_tables())
        if (std::ranges::find(table->m_names, name) != table->m_names.end())
            return fmt::format("{} {}", name, table->m_reason);
    return std::nullopt;
}

bool ATCL_UNSUPPORTED_COMMANDS::declares(std::string_view name) const
{
    return std::ranges::find(m_names, name) != m_names.end();
}
