#pragma once

#include "platform/tcl/args.h"

#include <cstdint>

// The words of an `eco` call.

const std::string& ftcl_eco_subcommand(const ATCL_ARGS& args);
/// The word arg1 to arg6; empty when it is absent.
const std::string& ftcl_eco_arg(const ATCL_ARGS& args, int number);

/// Empty fields are kept and nothing is trimmed.
std::vector<std::string> ftcl_eco_split(std::string_view text, char separator);
/// Whether a comma-separated list holds exactly this word.
bool ftcl_eco_has_option(std::string_view options, std::string_view word);

/// The decimal number that a word begins with, after blanks and a sign; what follows it is ignored. Nothing when there
/// is none or it does not fit. Read as unsigned, a negative number wraps, so that -1 is all ones.
std::optional<int32_t> ftcl_eco_read_int(std::string_view word);
std::optional<uint32_t> ftcl_eco_read_uint(std::string_view word);
