#pragma once

#include "platform/tcl/command.h"

#include <tcl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One parsed call of a command, and the way to answer it. Options, named or positional, are asked for by name;
// a name that the command does not declare is an internal error.
class ATCL_ARGS {
public:
    // Parses the words after the command's name. Throws a USER_ERROR that names the option at fault.
    ATCL_ARGS(const ATCL_CMD& command, Tcl_Interp* interp, const std::vector<std::string>& words);

    Tcl_Interp* interp() const { return m_interp; }
    const ATCL_CMD& command() const { return m_command; }
    // The help option that was given, or "". The rest of such a call is not parsed.
    std::string_view help_option() const { return m_help_option; }

    bool is_option_given(std::string_view name) const { return !get_mult_arg_option(name).empty(); }
    bool get_no_arg_option(std::string_view name) const { return is_option_given(name); }
    // Empty when the option was not given.
    const std::string& get_one_arg_option(std::string_view name) const;
    const std::vector<std::string>& get_mult_arg_option(std::string_view name) const;

    // Nothing when the option was not given; a USER_ERROR when its text is no such number. Decimal, or 0x....
    std::optional<int> get_int_arg_option(std::string_view name) const;
    std::optional<unsigned> get_uint_arg_option(std::string_view name) const;
    std::optional<double> get_double_arg_option(std::string_view name) const;

    // For words whose meaning depends on a subcommand: nothing when absent or no such number.
    std::optional<int> get_int_arg_pos_option(std::string_view name) const;

    // The very object that was last given for an option with a value, or null: for a value that is more than its text.
    Tcl_Obj* get_object(std::string_view name) const;
    // For the dispatcher: the objects that the words were taken from.
    void set_objects(Tcl_Obj* const* objects) { m_objects = objects; }

    // These set the interpreter's result and answer the Tcl code: `return args.ok(count);`.
    int ok() const;
    int ok(std::string_view text) const;
    int ok(long long number) const;
    int ok_list(const std::vector<std::string>& elements) const;
    int error(std::string_view text) const;

private:
    const ATCL_OPTION& declared(std::string_view name) const;
    std::vector<std::string>& values_of(const ATCL_OPTION& option);
    const ATCL_OPTION* next_positional();
    const ATCL_OPTION* named_option(std::string_view word) const;
    void add_value(const ATCL_OPTION& option, const std::string& word);
    void check_presence() const;
    template <typename NUMBER>
    std::optional<NUMBER> strict_number(std::string_view name) const;

    const ATCL_CMD& m_command;
    Tcl_Interp* m_interp;
    std::vector<std::vector<std::string>> m_values; // parallel to the command's options
    std::vector<int> m_last_words;                  // the same; -1 for an option without a value
    Tcl_Obj* const* m_objects = nullptr;
    std::string_view m_help_option;
};

// A word read as every command reads the value of a number option; a USER_ERROR that names `option`, as the user
// spelled it, when the word is no such number. For words that reach a command by another way, as the command line.
// Defined for int, unsigned and double.
template <typename NUMBER>
NUMBER atcl_parse_number(std::string_view option, std::string_view text);
