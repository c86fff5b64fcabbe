#pragma once

#include <tcl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands that a mistyped name may have meant: those of the interpreter and of every package, loaded or not.
std::vector<std::string> atcl_command_names(Tcl_Interp* interp);

// From now on an unknown command, in a script, an SDC file, an ECO script or the shell alike, fails with a reason that
// names the package that has it, or the commands that it may have meant. Tcl's own `unknown`, or whatever a script has
// made of it, still runs first.
void atcl_hint_unknown_commands(Tcl_Interp* interp);

// Commands of a language that scripts are written in, such as SDC, that nothing here implements. Such a command, while
// no command of its name exists, fails saying so and why, and gets no closest command: that would be another command
// of the language, which does something else. A mistyped name nearest such a command is told that it is one. A file
// declares them at file scope, as it declares its commands.
class ATCL_UNSUPPORTED_COMMANDS {
public:
    // `reason` follows the name, as in "set_max_delay is an SDC command that is not supported: ...".
    ATCL_UNSUPPORTED_COMMANDS(std::vector<std::string_view> names, std::string_view reason);
    ~ATCL_UNSUPPORTED_COMMANDS();
    ATCL_UNSUPPORTED_COMMANDS(const ATCL_UNSUPPORTED_COMMANDS&) = delete;
    ATCL_UNSUPPORTED_COMMANDS& operator=(const ATCL_UNSUPPORTED_COMMANDS&) = delete;

    // "set_max_delay is an SDC command that is not supported: ..." for a declared name.
    static std::optional<std::string> reason_for(std::string_view name);
    // Every declared name.
    static std::vector<std::string> names();
    // Whether this table declares the name.
    bool declares(std::string_view name) const;

private:
    std::vector<std::string_view> m_names;
    std::string_view m_reason;
};
