#pragma once

#include <tcl.h>

#include <string_view>

// Ctrl-C in the shell asks the evaluation under way to stop. Tcl's own commands stop at once. A command of the
// platform stops only where it asks (atcl_stop_if_cancelled, or gen_stop_if_asked in the engines), since stopping
// anywhere else could leave its work half done; its scope guards take back what it did. One that comes to no such
// point before its end answers what it would have answered, says that Ctrl-C came too late, and the evaluation stops
// before its next command.

// Asks the evaluation under way to stop; Tcl's error for it says `reason`. On the interpreter's thread, as from a
// Tcl_AsyncHandler.
void atcl_ask_to_stop(Tcl_Interp* interp, std::string_view reason);

// Whether the evaluation under way has been cancelled; then the interpreter holds Tcl's error for it. A stop that a
// command of the platform has not yet come to is no cancel.
bool atcl_is_cancelled(Tcl_Interp* interp);

// A point where the command under way may stop: throws ATCL_LIMIT_ERROR when it has been asked to, or the evaluation
// has been cancelled. Nothing without an interpreter.
void atcl_stop_if_cancelled(Tcl_Interp* interp);

// Ends a cancel once the evaluation that it was meant for has returned. Tcl keeps one, and would refuse every later
// evaluation with it.
void atcl_end_cancel(Tcl_Interp* interp);

// Whether no command of the platform is under way, outside the scripts of the user's that commands evaluate: the next
// to start is the outermost one, as a user typed it.
bool atcl_is_outside_commands();

// Spans a command of the platform. Nested ones count with the outermost, which says so when it ends after a stop it
// did not come to.
class ATCL_COMMAND_SPAN {
public:
    ATCL_COMMAND_SPAN(Tcl_Interp* interp, std::string_view name);
    ~ATCL_COMMAND_SPAN();
    ATCL_COMMAND_SPAN(const ATCL_COMMAND_SPAN&) = delete;
    ATCL_COMMAND_SPAN& operator=(const ATCL_COMMAND_SPAN&) = delete;

private:
    Tcl_Interp* m_interp;
    std::string_view m_name;
};

// Whether the command under way stops before its end, so that a step takes back what it did: cancelled, or leaving by
// an exception, as for want of memory, thrown since the step began with `exceptions` (std::uncaught_exceptions()).
bool atcl_is_stopping(Tcl_Interp* interp, int exceptions);

// Spans the clean-up of a command that stopped, such as dropping the design that it read. One that a cancel stopped
// evaluates commands there that the cancel would refuse, and is cancelled again at its end.
class ATCL_CLEANUP_SPAN {
public:
    explicit ATCL_CLEANUP_SPAN(Tcl_Interp* interp);
    ~ATCL_CLEANUP_SPAN();
    ATCL_CLEANUP_SPAN(const ATCL_CLEANUP_SPAN&) = delete;
    ATCL_CLEANUP_SPAN& operator=(const ATCL_CLEANUP_SPAN&) = delete;

private:
    Tcl_Interp* m_interp;
    bool m_was_cancelled;
};

// Spans a script of the user's that a command of the platform evaluates, such as the body of capture_messages: Tcl
// stops it as it stops any script.
class ATCL_USER_SCRIPT_SPAN {
public:
    explicit ATCL_USER_SCRIPT_SPAN(Tcl_Interp* interp);
    ~ATCL_USER_SCRIPT_SPAN();
    ATCL_USER_SCRIPT_SPAN(const ATCL_USER_SCRIPT_SPAN&) = delete;
    ATCL_USER_SCRIPT_SPAN& operator=(const ATCL_USER_SCRIPT_SPAN&) = delete;

private:
    int m_commands;
};
