#pragma once

#include "platform/tcl/args.h"
#include "platform/tcl/command.h"
#include "platform/tcl/interpreter.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// Who calls the commands of a table or a package. Those that only the libraries call, as the host's half of a library
// command, are left out of `help` and of the packages that `load_package` lists.
enum class ATCL_AUDIENCE { USERS, LIBRARIES };

// Commands that every interpreter has. A file declares its own, and needs nothing else:
//
//     const ATCL_GLOBAL_COMMANDS l_commands({
//         {"set_setting", set_setting, "Sets a developer setting.",
//          {atcl_text("key", "Its name").positional(), atcl_text("value", "Its value").positional()}},
//     });
class ATCL_GLOBAL_COMMANDS {
public:
    explicit ATCL_GLOBAL_COMMANDS(std::vector<ATCL_CMD> commands, ATCL_AUDIENCE audience = ATCL_AUDIENCE::USERS);
    ~ATCL_GLOBAL_COMMANDS();
    ATCL_GLOBAL_COMMANDS(const ATCL_GLOBAL_COMMANDS&) = delete;
    ATCL_GLOBAL_COMMANDS& operator=(const ATCL_GLOBAL_COMMANDS&) = delete;

    static void create_all(Tcl_Interp* interp);

    const std::vector<ATCL_CMD>& commands() const { return m_commands; }
    ATCL_AUDIENCE audience() const { return m_audience; }

private:
    std::vector<ATCL_CMD> m_commands;
    ATCL_AUDIENCE m_audience;
};

// The Tcl package ::vormlin::<name>, version 1.0, which `load_package` finds for as long as the object lives.
// Its commands stand in the package's namespace and are imported into the global one.
class ATCL_PACKAGE {
public:
    // With an Init procedure, it is also declared as a static package, unless packages are loading dynamically.
    ATCL_PACKAGE(std::string name, std::vector<ATCL_CMD> commands, Tcl_PackageInitProc* init = nullptr,
                 ATCL_AUDIENCE audience = ATCL_AUDIENCE::USERS);
    ~ATCL_PACKAGE();
    ATCL_PACKAGE(const ATCL_PACKAGE&) = delete;
    ATCL_PACKAGE& operator=(const ATCL_PACKAGE&) = delete;

    // Loads a package by its short or its full name, once. Answers a Tcl code.
    static int load(Tcl_Interp* interp, std::string_view name);

    const std::string& name() const { return m_name; }
    const std::vector<ATCL_CMD>& commands() const { return m_commands; }
    ATCL_AUDIENCE audience() const { return m_audience; }

    // The short name of the package, of those declared, that has a command of this name.
    static std::optional<std::string> package_of(std::string_view command);
    // The short names, in order, of the packages that a user loads: those for users that have commands of their own.
    // The host's package has none, since it is what gives `load_package`.
    static std::vector<std::string> names_for_users();

    // Lets `load {} Name` find the package.
    void declare_static() const;
    // Creates the commands in the process's interpreter and provides the package, once. Answers a Tcl code.
    int register_tcl() const;
    void unregister_tcl() const;

private:
    std::string m_name;
    std::vector<ATCL_CMD> m_commands;
    Tcl_PackageInitProc* m_init;
    ATCL_AUDIENCE m_audience;
};

// A program that loads the libraries itself holds one of these meanwhile. At any other time a library must assume
// that Tcl's `load` is loading it, and that holds the lock which declaring a static package needs.
class ATCL_STATIC_LOADING {
public:
    ATCL_STATIC_LOADING();
    ~ATCL_STATIC_LOADING();
    ATCL_STATIC_LOADING(const ATCL_STATIC_LOADING&) = delete;
    ATCL_STATIC_LOADING& operator=(const ATCL_STATIC_LOADING&) = delete;
};

// True outside an ATCL_STATIC_LOADING, and with the setting atcl_dynamic_loading.
bool atcl_is_dynamically_loading();

// Evaluates at global level a command that the platform declared, as the libraries mean it whatever a script has
// done to the command of that name: renamed, replaced, traced or deleted it, or its namespace. Its handler runs
// directly, so that no script comes between a library and the platform. Nothing when the first word names no declared
// command, or one of a package that is not loaded.
std::optional<int> atcl_eval_declared(Tcl_Interp* interp, const std::vector<std::string>& words);

// A call of a declared command as it ends: its words, the command's name first, and what it answered.
struct ATCL_ENDED_CALL {
    std::string_view command;
    std::span<Tcl_Obj* const> words;
    int code = TCL_OK;
};

// What must hold between two calls, checked after each call of a declared command that a user made, typed or in a
// script, whatever it answered; nested calls count with the outermost. `end` reports a broken fact as an internal
// error that names the command. The layer that knows the facts sets it, once. Neither may throw.
struct ATCL_CALL_CHECK {
    void (*begin)() noexcept = nullptr;
    void (*end)(const ATCL_ENDED_CALL& call) noexcept = nullptr;
};
void atcl_set_call_check(const ATCL_CALL_CHECK& check);

// What takes back the work of an outermost call that failed, for the layer that keeps the design. `begin` comes before
// the check's, and `end` before the check's, so that the facts are those of what the call leaves. Neither may throw.
struct ATCL_CALL_ROLLBACK {
    void (*begin)() noexcept = nullptr;
    void (*end)(const ATCL_ENDED_CALL& call) noexcept = nullptr;
};
void atcl_set_call_rollback(const ATCL_CALL_ROLLBACK& rollback);

// The commands that the platform and the libraries declared: first the global ones, with no package name, those for
// users and then those for the libraries, then those of each package, by its short name.
struct ATCL_COMMAND_GROUP {
    std::string package;
    bool is_loaded = true;
    std::vector<const ATCL_CMD*> commands;
    ATCL_AUDIENCE audience = ATCL_AUDIENCE::USERS;
};
std::vector<ATCL_COMMAND_GROUP> atcl_declared_commands(Tcl_Interp* interp);
