#pragma once

#include "platform/tcl/command.h"

#include <string>

// The answer to a help option: "h", "help" or "long_help".
std::string atcl_help_text(const ATCL_CMD& command, std::string_view help_option);

// How options are written for the user: "-to" or "<value>"; "-from, -tieoff"; "lut|ff".
std::string atcl_spell(const ATCL_OPTION& option);
std::string atcl_spell(const ATCL_OPTION_GROUP& names);
std::string atcl_spell_values(const ATCL_OPTION& option);
