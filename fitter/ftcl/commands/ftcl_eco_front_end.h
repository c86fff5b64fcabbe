#pragma once

#include "fitter/ftcl/eco/ftcl_eco_state.h"
#include "platform/tcl/args.h"
#include "platform/tcl/interpreter.h"

// Most commands of ::vormlin::eco turn their options into the words of one `eco` subcommand, and hand on its code.

/// A flag as a subcommand takes it.
inline std::string ftcl_eco_flag_word(const ATCL_ARGS& args, std::string_view flag)
{
    return args.is_option_given(flag) ? "1" : "0";
}

/// A script that suppresses errors goes on after a failed command, which has posted its own messages.
inline int ftcl_eco_suppressible(int code)
{
    return l_eco_state.suppress_errors ? TCL_OK : code;
}

/// Drops the subcommand's result, unless it failed with a Tcl error, which may be Tcl's own.
inline int ftcl_eco_without_result(const ATCL_ARGS& args, int code)
{
    if (code != TCL_ERROR)
        Tcl_ResetResult(args.interp());
    return code;
}
