#pragma once

#include "platform/core/sprintf.h"
#include "platform/core/user_error.h"

/// Ends the command with a Tcl error of this text. For what a design or the order of commands can bring about.
template <typename... ARGS>
[[noreturn]] void fitx_fail(std::string_view format, const ARGS&... arguments)
{
    throw USER_ERROR(stl_sprintf(format, arguments...));
}
