#pragma once

#include "platform/core/enums/tcl_option_kind.h"

#include <string_view>
#include <vector>

class ATCL_ARGS;

// One option of a command. Named options are optional and positional ones required, unless they say otherwise:
//
//     atcl_text("to", "Destination node").required(), atcl_int("delay", "Setting").positional()
//
// Every text in a declaration is a literal.
struct ATCL_OPTION {
    std::string_view name; // without the dash
    TCL_OPTION_KIND kind;
    std::string_view help;
    bool is_positional = false;
    bool is_required = false;
    bool is_free_text = false;
    std::vector<std::string_view> values; // the allowed ones; empty allows any

    ATCL_OPTION required() const;
    ATCL_OPTION positional() const;
    ATCL_OPTION optional() const;
    // Positional, and the last word of a call is its value even where that looks like an option.
    ATCL_OPTION free_text() const;
    ATCL_OPTION one_of(std::initializer_list<std::string_view> allowed) const;
};

ATCL_OPTION atcl_flag(std::string_view name, std::string_view help);
ATCL_OPTION atcl_text(std::string_view name, std::string_view help);
ATCL_OPTION atcl_int(std::string_view name, std::string_view help);
ATCL_OPTION atcl_uint(std::string_view name, std::string_view help);
// Named, it takes a Tcl list and may be repeated. Positional, it takes all remaining words.
ATCL_OPTION atcl_list(std::string_view name, std::string_view help);

// Runs only after a clean parse, and never for a help option. Answers TCL_OK or TCL_ERROR, or throws USER_ERROR.
using ATCL_HANDLER = int (*)(ATCL_ARGS& args);

using ATCL_OPTION_GROUP = std::vector<std::string_view>;

// All there is to say about a command: parsing, help and dispatch follow from it.
struct ATCL_CMD {
    std::string_view name;
    ATCL_HANDLER handler;
    std::string_view help;
    std::vector<ATCL_OPTION> options;
    ATCL_OPTION_GROUP at_most_one_of;
    ATCL_OPTION_GROUP at_least_one_of;
    void (*before_parsing)() = nullptr; // runs on every call, also one that asks for help or is refused

    const ATCL_OPTION* find_option(std::string_view option_name) const;

    // The named options, help options included, that a word without its dash can mean: the one of exactly that name,
    // or else all that begin with it.
    std::vector<const ATCL_OPTION*> match(std::string_view word) const;
};

// -h, -help and -long_help, which every command takes.
const std::vector<ATCL_OPTION>& atcl_help_options();
