#pragma once

#include "platform/core/ids.h"

#include <fmt/format.h>

#include <span>
#include <string>

class ATCL_ARGS;
class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;

// What the handlers of ::vormlin::fitter_utilities have in common. What is missing is a USER_ERROR.

void ftcl_require_project();
/// Null when there is neither a device nor an open project to take one from.
const DEV_DEVICE* ftcl_find_device();
/// The device of the open project.
const DEV_DEVICE& ftcl_project_device();
/// The loaded design of the open project.
const CDB_CHIP_DB_ENTRY& ftcl_project_chip();

/// Reads the option as `strtoul` would: blanks and a sign may lead, and whatever follows the digits is ignored.
GID ftcl_get_gid_option(const ATCL_ARGS& args, std::string_view name);
int ftcl_answer_gids(const ATCL_ARGS& args, std::span<const GID> gids);

/// Writes and flushes a line of standard output.
void ftcl_write_line(std::string_view line);

template <typename... ARGS>
void ftcl_print(fmt::format_string<ARGS...> format, ARGS&&... arguments)
{
    ftcl_write_line(fmt::format(format, std::forward<ARGS>(arguments)...));
}

/// Prints a line that says why the command cannot go on, and answers a Tcl error that gives the same reason.
int ftcl_fail(const ATCL_ARGS& args, std::string_view line);

template <typename... ARGS>
int ftcl_fail(const ATCL_ARGS& args, fmt::format_string<ARGS...> format, ARGS&&... arguments)
{
    return ftcl_fail(args, std::string_view(fmt::format(format, std::forward<ARGS>(arguments)...)));
}
