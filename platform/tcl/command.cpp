#include "platform/tcl/command.h"

#include <algorithm>

ATCL_OPTION ATCL_OPTION::required() const
{
    ATCL_OPTION option = *this;
    option.is_required = true;
    return option;
}

ATCL_OPTION ATCL_OPTION::positional() const
{
    ATCL_OPTION option = required();
    option.is_positional = true;
    return option;
}

ATCL_OPTION ATCL_OPTION::optional() const
{
    ATCL_OPTION option = *this;
    option.is_required = false;
    return option;
}

ATCL_OPTION ATCL_OPTION::free_text() const
{
    ATCL_OPTION option = positional();
    option.is_free_text = true;
    return option;
}

ATCL_OPTION ATCL_OPTION::one_of(std::initializer_list<std::string_view> allowed) const
{
    ATCL_OPTION option = *this;
    option.values = allowed;
    return option;
}

ATCL_OPTION atcl_flag(std::string_view name, std::string_view help)
{
    return {name, TCL_OPTION_KIND::FLAG, help};
}

ATCL_OPTION atcl_text(std::string_view name, std::string_view help)
{
    return {name, TCL_OPTION_KIND::TEXT, help};
}

ATCL_OPTION atcl_int(std::string_view name, std::string_view help)
{
    return {name, TCL_OPTION_KIND::INT, help};
}

ATCL_OPTION atcl_uint(std::string_view name, std::string_view help)
{
    return {name, TCL_OPTION_KIND::UINT, help};
}

ATCL_OPTION atcl_list(std::string_view name, std::string_view help)
{
    return {name, TCL_OPTION_KIND::STRING_LIST, help};
}

const ATCL_OPTION* ATCL_CMD::find_option(std::string_view option_name) const
{
    const auto found = std::ranges::find(options, option_name, &ATCL_OPTION::name);
    return found == options.end() ? nullptr : &*found;
}

std::vector<const ATCL_OPTION*> ATCL_CMD::match(std::string_view word) const
{
    std::vector<const ATCL_OPTION*> matches;
    for (const auto* list : {&options, &atcl_help_options()}) {
        for (const ATCL_OPTION& option : *list) {
            if (option.is_positional || word.empty() || !option.name.starts_with(word))
                continue;
            if (option.name == word)
                return {&option};
            matches.push_back(&option);
        }
    }
    return matches;
}

const std::vector<ATCL_OPTION>& atcl_help_options()
{
    static const std::vector options{
        atcl_flag("h", "Show the usage line"),
        atcl_flag("help", "Show the options"),
        atcl_flag("long_help", "Show the options and the rules for giving them"),
    };
    return options;
}
