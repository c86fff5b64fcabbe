#include "host/shell.h"

#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/tcl/interpreter.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

std::optional<std::string> read_line(bool is_typed, const char* prompt)
{
    if (!is_typed) {
        std::string line;
        return std::getline(std::cin, line) ? std::optional(line) : std::nullopt;
    }
    const std::unique_ptr<char, void (*)(void*)> line(readline(prompt), std::free);
    if (!line)
        return std::nullopt;
    if (*line)
        add_history(line.get());
    return line.get();
}

// At the end of the input an unfinished command is answered as it is, so that Tcl says what it lacks.
std::optional<std::string> read_command(bool is_typed)
{
    std::string command;
    while (const auto line = read_line(is_typed, command.empty() ? "vormlin> " : "> ")) {
        command += *line + "\n";
        if (Tcl_CommandComplete(command.c_str()))
            return command;
    }
    return command.empty() ? std::nullopt : std::optional(command);
}

// Some commands fail without a result, having posted a message of their own.
std::string error_text(Tcl_Interp* interp)
{
    const std::string result = atcl_get_result(interp);
    return result.empty() ? "the command failed" : result;
}

} // namespace

void host_run_script(Tcl_Interp* interp, const std::string& script, const std::vector<std::string>& arguments)
{
    eval_words(interp, {"set", "argv0", script});
    eval_words(interp, {"set", "argv", atcl_join_list(arguments)});
    eval_words(interp, {"set", "argc", std::to_string(arguments.size())});

    Tcl_SetErrorLine(interp, 0);
    if (Tcl_EvalFile(interp, script.c_str()) == TCL_OK)
        return;
    if (Tcl_GetErrorLine(interp) == 0) // the file could not be read
        throw USER_ERROR(error_text(interp));
    throw USER_ERROR("{}:{}: {}", script, Tcl_GetErrorLine(interp), error_text(interp));
}

bool host_run_shell(Tcl_Interp* interp)
{
    const bool is_typed = isatty(STDIN_FILENO) != 0;
    bool had_error = false;
    while (const auto command = read_command(is_typed)) {
        if (atcl_tcl_eval(interp, *command) != TCL_OK) {
            msg_error("{}", error_text(interp));
            had_error = true;
        } else if (const std::string result = atcl_get_result(interp); !result.empty()) {
            eval_words(interp, {"puts", result});
        }
        eval_words(interp, {"flush", "stdout"});
    }
    return is_typed || !had_error;
}
