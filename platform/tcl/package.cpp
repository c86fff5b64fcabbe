#include "platform/tcl/package.h"

#include "platform/core/debug_channel.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/help.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <map>
#include <new>

// Exported by Tcl 8.6, whose public header leaves them to its internal one.
extern "C" {
int Tcl_PushCallFrame(Tcl_Interp* interp, Tcl_CallFrame* frame, Tcl_Namespace* tcl_namespace, int is_proc_frame);
void Tcl_PopCallFrame(Tcl_Interp* interp);
}

namespace {

constexpr std::string_view PACKAGE_PREFIX = "::vormlin::";
constexpr const char* PACKAGE_VERSION = "1.0";

bool l_is_loading_statically = false;
ATCL_CALL_CHECK l_call_check;
ATCL_CALL_ROLLBACK l_call_rollback;

std::vector<const ATCL_GLOBAL_COMMANDS*>& global_tables()
{
    static std::vector<const ATCL_GLOBAL_COMMANDS*> tables;
    return tables;
}

std::map<std::string, const ATCL_PACKAGE*>& packages()
{
    static std::map<std::string, const ATCL_PACKAGE*> by_full_name;
    return by_full_name;
}

std::string full_name(std::string_view name)
{
    return name.starts_with(PACKAGE_PREFIX) ? std::string(name) : fmt::format("{}{}", PACKAGE_PREFIX, name);
}

// Another version of the package does not count: providing this one then fails.
bool is_provided(Tcl_Interp* interp, const std::string& name)
{
    const bool is_present = Tcl_PkgPresentEx(interp, name.c_str(), PACKAGE_VERSION, 1, nullptr) != nullptr;
    Tcl_ResetResult(interp);
    return is_present;
}

ATCL_ARGS parse(const ATCL_CMD& command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    std::vector<std::string> words;
    for (int at = 1; at < objc; ++at)
        words.emplace_back(Tcl_GetString(objv[at]));
    try {
        return {command, interp, words};
    } catch (const USER_ERROR& error) {
        throw USER_ERROR("{}: {}", command.name, error.what());
    }
}

// An argument that a message or a failure quotes is shortened, since a word can be a whole file.
std::vector<std::string_view> arguments_of(int objc, Tcl_Obj* const objv[])
{
    std::vector<std::string_view> words;
    for (int at = 1; at < objc; ++at)
        words.emplace_back(Tcl_GetString(objv[at]));
    return words;
}

// Also an argument with blanks, such as a script.
std::string shortened_failure(std::string failure, std::span<const std::string_view> arguments)
{
    return gen_shorten_quoted_words(msg_shorten_quoted_words(std::move(failure)), arguments);
}

// A failure whose result gives no reason, as an empty one or the 0 of an ECO command, answers with the first error
// or warning that the command posted, and one that posted neither names the call.
std::string reason_of_failure(const std::string& result, const MSG_ERROR_WATCH& errors, int objc, Tcl_Obj* const objv[])
{
    if (!result.empty() && !gen_parse_number<double>(result))
        return result;
    if (!errors.reason().empty())
        return errors.reason();
    std::vector<std::string> words;
    for (int at = 0; at < objc; ++at)
        words.push_back(gen_quoted_word(Tcl_GetString(objv[at])));
    return fmt::format("{} failed", fmt::join(words, " "));
}

int run_declared_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const ATCL_CMD& command = *static_cast<const ATCL_CMD*>(data);
    const ATCL_COMMAND_SPAN span(interp, command.name);
    const std::vector<std::string_view> arguments = arguments_of(objc, objv);
    const MSG_QUOTED_WORDS quoted(arguments);
    std::string failure;
    bool is_out_of_memory = false;
    try {
        const MSG_ERROR_WATCH errors;
        if (command.before_parsing)
            command.before_parsing();
        ATCL_ARGS args = parse(command, interp, objc, objv);
        if (!args.help_option().empty())
            return eval_words(interp, {"puts", "-nonewline", atcl_help_text(command, args.help_option())});
        MSG_ASSERT_TEXT(command.handler, fmt::format("{} has no handler", command.name));
        args.set_objects(objv + 1);
        // Tcl's refusal to go deeper stays as Tcl made it, for the frames above to see.
        if (const int code = command.handler(args); code != TCL_ERROR || atcl_is_limit_error(interp))
            return code;
        is_out_of_memory = atcl_is_memory_error(interp);
        const std::string result = atcl_get_result(interp);
        failure = reason_of_failure(result, errors, objc, objv);
        // What a nested call began, with its trace.
        if (failure == result && failure == shortened_failure(failure, arguments))
            return TCL_ERROR;
    } catch (const ATCL_LIMIT_ERROR&) {
        return TCL_ERROR;
    } catch (const USER_ERROR& error) {
        is_out_of_memory = dynamic_cast<const USER_MEMORY_ERROR*>(&error) != nullptr;
        failure = error.what();
    } catch (const std::exception& error) {
        is_out_of_memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        // A nested call that ran out of memory said so first, and best.
        failure = is_out_of_memory && atcl_is_memory_error(interp) && !atcl_get_result(interp).empty()
                      ? atcl_get_result(interp)
                      : gen_describe_failure(error, command.name);
    } catch (...) {
        failure = fmt::format("{} failed", command.name);
    }
    // Also the trace of a failure that a nested call began, so that it begins with the reason.
    Tcl_ResetResult(interp);
    atcl_set_result(interp, shortened_failure(failure, arguments));
    if (is_out_of_memory)
        atcl_set_memory_error_code(interp);
    return TCL_ERROR;
}

// Every command passes through here, so that no exception reaches Tcl's C frames, so that every failure holds its
// reason, and so that no command escapes the checks of the facts.
int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) noexcept
{
    const bool is_outermost = atcl_is_outside_commands();
    const bool is_taken_back = is_outermost && l_call_rollback.begin;
    const bool is_checked = is_outermost && l_call_check.begin;
    if (is_taken_back)
        l_call_rollback.begin();
    if (is_checked)
        l_call_check.begin();
    int code = TCL_ERROR;
    try {
        code = run_declared_command(data, interp, objc, objv);
    } catch (...) {
        // Not even the words of the failure could be made. Tcl allocates this with its own allocator.
        Tcl_ResetResult(interp);
        Tcl_SetObjResult(interp, Tcl_NewStringObj("Out of memory", -1));
        atcl_set_memory_error_code(interp);
    }
    const ATCL_ENDED_CALL ended{static_cast<const ATCL_CMD*>(data)->name, {objv, static_cast<size_t>(objc)}, code};
    if (is_taken_back)
        l_call_rollback.end(ended);
    if (is_checked)
        l_call_check.end(ended);
    return code;
}

void create_commands(Tcl_Interp* interp, std::string_view tcl_namespace, const std::vector<ATCL_CMD>& commands)
{
    for (const ATCL_CMD& command : commands) {
        const std::string name = fmt::format("{}::{}", tcl_namespace, command.name);
        Tcl_CreateObjCommand(interp, name.c_str(), run_command, const_cast<ATCL_CMD*>(&command), nullptr);
    }
}

// The global declaration of the name, or else that of a package that has been loaded. A script may have renamed,
// replaced, traced or deleted the command object since: the declaration is what the libraries mean.
const ATCL_CMD* find_reachable_declaration(Tcl_Interp* interp, std::string_view name)
{
    for (const ATCL_GLOBAL_COMMANDS* table : global_tables())
        for (const ATCL_CMD& command : table->commands())
            if (command.name == name)
                return &command;
    for (const auto& [package_name, package] : packages())
        for (const ATCL_CMD& command : package->commands())
            if (command.name == name && is_provided(interp, package_name))
                return &command;
    return nullptr;
}

// Runs the declaration's handler as Tcl would run its command at global level, but past anything that a script can
// hook on the command object: an execution trace, a rename, a redefinition or a deleted namespace.
int invoke_declared(Tcl_Interp* interp, const ATCL_CMD& command, const std::vector<std::string>& words)
{
    // Tcl refuses to start a command in an evaluation that has been cancelled, so this does too.
    if (atcl_is_cancelled(interp))
        return TCL_ERROR;
    static MSG_DEBUG_CHANNEL& debug = MSG_DEBUG_CHANNEL::get("ATCL");
    debug.print(MSG_DEBUG_LEVEL, "Library call: %s", atcl_join_list(words));
    const ATCL_HELD_OBJECT list(atcl_new_list(words));
    int objc = 0;
    Tcl_Obj** objv = nullptr;
    Tcl_ListObjGetElements(nullptr, list.get(), &objc, &objv);
    Tcl_CallFrame frame;
    Tcl_PushCallFrame(interp, &frame, Tcl_GetGlobalNamespace(interp), 0);
    Tcl_ResetResult(interp);
    const int code = run_command(const_cast<ATCL_CMD*>(&command), interp, objc, objv);
    Tcl_PopCallFrame(interp);
    return code;
}

} // namespace

ATCL_GLOBAL_COMMANDS::ATCL_GLOBAL_COMMANDS(std::vector<ATCL_CMD> commands, ATCL_AUDIENCE audience)
    : m_commands(std::move(commands)), m_audience(audience)
{
    global_tables().push_back(this);
    if (Tcl_Interp* interp = atcl_get_interpreter())
        create_commands(interp, "", m_commands);
}

ATCL_GLOBAL_COMMANDS::~ATCL_GLOBAL_COMMANDS()
{
    std::erase(global_tables(), this);
}

void ATCL_GLOBAL_COMMANDS::create_all(Tcl_Interp* interp)
{
    for (const ATCL_GLOBAL_COMMANDS* table : global_tables())
        create_commands(interp, "", table->m_commands);
}

ATCL_PACKAGE::ATCL_PACKAGE(std::string name, std::vector<ATCL_CMD> commands, Tcl_PackageInitProc* init,
                           ATCL_AUDIENCE audience)
    : m_name(std::move(name)), m_commands(std::move(commands)), m_init(init), m_audience(audience)
{
    const bool is_new = packages().emplace(full_name(m_name), this).second;
    MSG_ASSERT_TEXT(is_new, fmt::format("Package {} is declared twice", full_name(m_name)));
    if (m_init && !atcl_is_dynamically_loading())
        declare_static();
}

ATCL_PACKAGE::~ATCL_PACKAGE()
{
    // Found by itself, since a destructor must not allocate the name.
    std::erase_if(packages(), [this](const auto& entry) { return entry.second == this; });
}

int ATCL_PACKAGE::load(Tcl_Interp* interp, std::string_view name)
{
    const std::string package_name = full_name(name);
    const auto found = packages().find(package_name);
    if (found != packages().end()) {
        const ATCL_PACKAGE& package = *found->second;
        if (const int code = package.m_init ? package.m_init(interp) : package.register_tcl(); code != TCL_OK)
            return code;
    }
    if (Tcl_PkgRequireEx(interp, package_name.c_str(), nullptr, 0, nullptr))
        return TCL_OK;
    // Where the libraries were loaded by Tcl's own `load`, Tcl knows more packages than they declared.
    if (found == packages().end() && !packages().empty()) {
        atcl_set_result(interp, fmt::format("There is no package {}: the packages are {}", gen_printable(name),
                                            fmt::join(names_for_users(), ", ")));
    }
    return TCL_ERROR;
}

std::vector<std::string> ATCL_PACKAGE::names_for_users()
{
    std::vector<std::string> names;
    for (const auto& [full, package] : packages())
        if (package->m_audience == ATCL_AUDIENCE::USERS && !package->m_commands.empty())
            names.push_back(package->m_name);
    return names;
}

std::optional<std::string> ATCL_PACKAGE::package_of(std::string_view command)
{
    for (const auto& [name, package] : packages())
        if (std::ranges::any_of(package->m_commands, [&](const ATCL_CMD& each) { return each.name == command; }))
            return package->m_name;
    return std::nullopt;
}

void ATCL_PACKAGE::declare_static() const
{
    const std::string static_name = gen_toupper(m_name.substr(0, 1)) + m_name.substr(1);
    Tcl_StaticPackage(nullptr, static_name.c_str(), m_init, nullptr);
}

int ATCL_PACKAGE::register_tcl() const
{
    const std::string name = full_name(m_name);
    Tcl_Interp* interp = atcl_get_interpreter();
    MSG_ASSERT_TEXT(interp, fmt::format("A Tcl interpreter must exist before registering {}!", name));
    if (is_provided(interp, name))
        return TCL_OK;

    create_commands(interp, name, m_commands);
    // Through the C interface, since a script may have made its own `namespace`. Tcl's auto_import still evaluates
    // Tcl, so a failed import only leaves the global names out: the libraries reach the commands without them.
    Tcl_Namespace* tcl_namespace = Tcl_FindNamespace(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
    if (tcl_namespace && Tcl_Export(interp, tcl_namespace, "*", 0) == TCL_OK)
        Tcl_Import(interp, Tcl_GetGlobalNamespace(interp), (name + "::*").c_str(), 1);
    Tcl_ResetResult(interp);
    return Tcl_PkgProvideEx(interp, name.c_str(), PACKAGE_VERSION, nullptr);
}

void ATCL_PACKAGE::unregister_tcl() const
{
    const std::string name = full_name(m_name);
    Tcl_Interp* interp = atcl_get_interpreter();
    MSG_ASSERT_TEXT(interp, fmt::format("A Tcl interpreter must exist before unregistering {}!", name));
    if (Tcl_Namespace* tcl_namespace = Tcl_FindNamespace(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY))
        Tcl_DeleteNamespace(tcl_namespace);
    eval_words(interp, {"package", "forget", name});
}

ATCL_STATIC_LOADING::ATCL_STATIC_LOADING()
{
    l_is_loading_statically = true;
}

ATCL_STATIC_LOADING::~ATCL_STATIC_LOADING()
{
    l_is_loading_statically = false;
}

bool atcl_is_dynamically_loading()
{
    return !l_is_loading_statically || cfg_is_on("atcl_dynamic_loading");
}

std::optional<int> atcl_eval_declared(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    const ATCL_CMD* command = words.empty() ? nullptr : find_reachable_declaration(interp, words.front());
    if (!command)
        return std::nullopt;
    return invoke_declared(interp, *command, words);
}

void atcl_set_call_check(const ATCL_CALL_CHECK& check)
{
    l_call_check = check;
}

void atcl_set_call_rollback(const ATCL_CALL_ROLLBACK& rollback)
{
    l_call_rollback = rollback;
}

std::vector<ATCL_COMMAND_GROUP> atcl_declared_commands(Tcl_Interp* interp)
{
    std::vector<ATCL_COMMAND_GROUP> groups(2);
    groups[1].audience = ATCL_AUDIENCE::LIBRARIES;
    for (const ATCL_GLOBAL_COMMANDS* table : global_tables())
        for (const ATCL_CMD& command : table->commands())
            groups[table->audience() == ATCL_AUDIENCE::USERS ? 0 : 1].commands.push_back(&command);
    for (const auto& [name, package] : packages()) {
        ATCL_COMMAND_GROUP& group = groups.emplace_back(ATCL_COMMAND_GROUP{
            .package = package->name(), .is_loaded = is_provided(interp, name), .audience = package->audience()});
        for (const ATCL_CMD& command : package->commands())
            group.commands.push_back(&command);
    }
    for (ATCL_COMMAND_GROUP& group : groups)
        std::ranges::sort(group.commands, {}, &ATCL_CMD::name);
    return groups;
}
