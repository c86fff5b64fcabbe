#pragma once

#include "platform/tcl/command.h"

/// The commands of ::vormlin::fitx.
std::vector<ATCL_CMD> fitx_commands();

int fitx_print_route_command(ATCL_ARGS& args);
