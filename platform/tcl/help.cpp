#include "platform/tcl/help.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

std::string placeholder(const ATCL_OPTION& option)
{
    if (!option.values.empty())
        return atcl_spell_values(option);
    switch (option.kind) {
    case TCL_OPTION_KIND::INT: return "<int>";
    case TCL_OPTION_KIND::UINT: return "<uint>";
    case TCL_OPTION_KIND::STRING_LIST: return "<list>";
    default: return "<text>";
    }
}

std::string syntax(const ATCL_OPTION& option)
{
    if (option.kind == TCL_OPTION_KIND::FLAG)
        return atcl_spell(option);
    if (!option.is_positional)
        return atcl_spell(option) + " " + placeholder(option);
    const std::string word = option.values.empty() ? atcl_spell(option) : atcl_spell_values(option);
    return option.kind == TCL_OPTION_KIND::STRING_LIST ? word + "..." : word;
}

std::string usage(const ATCL_CMD& command)
{
    std::string line = fmt::format("Usage: {}", command.name);
    for (const ATCL_OPTION& option : command.options)
        line += option.is_required ? " " + syntax(option) : " [" + syntax(option) + "]";
    return line + "\n";
}

std::string option_lines(const ATCL_CMD& command)
{
    constexpr size_t WIDEST_COLUMN = 32;
    std::vector<ATCL_OPTION> options = command.options;
    options.insert(options.end(), atcl_help_options().begin(), atcl_help_options().end());

    size_t width = 0;
    for (const ATCL_OPTION& option : options)
        width = std::max(width, std::min(syntax(option).size(), WIDEST_COLUMN));
    std::string lines;
    for (const ATCL_OPTION& option : options)
        lines += fmt::format("  {:{}}  {}\n", syntax(option), width, option.help);
    return lines;
}

std::string group_lines(const ATCL_CMD& command)
{
    std::string lines;
    if (!command.at_most_one_of.empty())
        lines += fmt::format("\nGive at most one of {}.", atcl_spell(command.at_most_one_of));
    if (!command.at_least_one_of.empty())
        lines += fmt::format("\nGive at least one of {}.", atcl_spell(command.at_least_one_of));
    return lines.empty() ? lines : lines + "\n";
}

} // namespace

std::string atcl_help_text(const ATCL_CMD& command, std::string_view help_option)
{
    std::string text = usage(command);
    if (help_option != "h")
        text += fmt::format("\n{}\n\n{}{}", command.help, option_lines(command), group_lines(command));
    if (help_option == "long_help") {
        text += "\nOptions in brackets may be left out. An option's name may be cut to any unambiguous beginning;\n"
                "values are written in full. Put names such as q[3] in braces.\n";
    }
    return text;
}

std::string atcl_spell(const ATCL_OPTION& option)
{
    return option.is_positional ? fmt::format("<{}>", option.name) : fmt::format("-{}", option.name);
}

std::string atcl_spell(const ATCL_OPTION_GROUP& names)
{
    return fmt::format("-{}", fmt::join(names, ", -"));
}

std::string atcl_spell_values(const ATCL_OPTION& option)
{
    return fmt::format("{}", fmt::join(option.values, "|"));
}
