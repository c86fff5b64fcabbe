#pragma once

#include <tcl.h>

#include <optional>
#include <string>

// Where a script file called the command under way: the outermost call that a file evaluated, as `info frame` tells
// it, which is the line of the script that a run was given. Nothing where no file is being evaluated, as for a typed
// command.
struct ATCL_SCRIPT_CALL {
    // The first word of the call, as it was written.
    std::string command;
    std::string file;
    int line = 0;
};

// Leaves the interpreter's result and error state as they were.
std::optional<ATCL_SCRIPT_CALL> atcl_outermost_script_call(Tcl_Interp* interp);
// The innermost call that a file evaluated, as that of a command in a file that a script read; nothing where no file is
// being evaluated.
std::optional<ATCL_SCRIPT_CALL> atcl_innermost_script_call(Tcl_Interp* interp);
