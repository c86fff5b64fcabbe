#include "platform/tcl/args.h"

#include "platform/core/internal_error.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/tcl/help.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>
#include <cmath>

namespace {

// Not Tcl's own reading, which takes 010 for eight and lets numbers wrap around.
template <typename NUMBER>
std::optional<NUMBER> parse_number(std::string_view text)
{
    if constexpr (std::is_floating_point_v<NUMBER>) {
        const std::optional<NUMBER> number = gen_parse_number<NUMBER>(text);
        return number && std::isfinite(*number) ? number : std::nullopt;
    } else {
        if (!text.starts_with("0x") && !text.starts_with("0X"))
            return gen_parse_number<NUMBER>(text);
        return gen_parse_digits<NUMBER>(text.substr(2), 16);
    }
}

constexpr std::string_view expected_number(int /*kind*/)
{
    return "an integer";
}
constexpr std::string_view expected_number(unsigned /*kind*/)
{
    return "an unsigned integer";
}
constexpr std::string_view expected_number(double /*kind*/)
{
    return "a number";
}

bool looks_like_option(std::string_view word)
{
    return word.size() > 1 && word.front() == '-' && !parse_number<double>(word);
}

bool is_help(const ATCL_OPTION& option)
{
    return std::ranges::any_of(atcl_help_options(), [&](const ATCL_OPTION& help) { return &help == &option; });
}

} // namespace

ATCL_ARGS::ATCL_ARGS(const ATCL_CMD& command, Tcl_Interp* interp, const std::vector<std::string>& words)
    : m_command(command), m_interp(interp), m_values(command.options.size()), m_last_words(command.options.size(), -1)
{
    for (size_t at = 0; at < words.size(); ++at) {
        const ATCL_OPTION* positional = next_positional();
        const bool is_free_text = positional && positional->is_free_text && at > 0 && at + 1 == words.size();
        const ATCL_OPTION* named = is_free_text ? nullptr : named_option(words[at]);
        if (!named) {
            if (!positional)
                throw USER_ERROR("unexpected argument \"{}\"", words[at]);
            add_value(*positional, words[at]);
            m_last_words[positional - command.options.data()] = static_cast<int>(at);
        } else if (is_help(*named)) {
            m_help_option = named->name;
            return;
        } else if (named->kind == TCL_OPTION_KIND::FLAG) {
            add_value(*named, "1");
        } else if (++at < words.size()) {
            add_value(*named, words[at]);
            m_last_words[named - command.options.data()] = static_cast<int>(at);
        } else {
            throw USER_ERROR("-{} needs a value", named->name);
        }
    }
    check_presence();
}

const ATCL_OPTION& ATCL_ARGS::declared(std::string_view name) const
{
    const ATCL_OPTION* option = m_command.find_option(name);
    MSG_ASSERT_TEXT(option, fmt::format("{} declares no option {}", m_command.name, name));
    return *option;
}

std::vector<std::string>& ATCL_ARGS::values_of(const ATCL_OPTION& option)
{
    return m_values[&option - m_command.options.data()];
}

const ATCL_OPTION* ATCL_ARGS::next_positional()
{
    for (const ATCL_OPTION& option : m_command.options) {
        if (option.is_positional && (option.kind == TCL_OPTION_KIND::STRING_LIST || values_of(option).empty()))
            return &option;
    }
    return nullptr;
}

// The option that a word names, or null if the word is a positional value.
const ATCL_OPTION* ATCL_ARGS::named_option(std::string_view word) const
{
    if (!looks_like_option(word))
        return nullptr;
    const std::vector<const ATCL_OPTION*> matches = m_command.match(word.substr(1));
    if (matches.size() == 1)
        return matches.front();
    if (!m_command.options.empty() && std::ranges::all_of(m_command.options, &ATCL_OPTION::is_positional))
        return nullptr;
    if (matches.empty())
        throw USER_ERROR("unknown option {}; -help lists the options", word);

    ATCL_OPTION_GROUP names;
    for (const ATCL_OPTION* match : matches)
        names.push_back(match->name);
    throw USER_ERROR("ambiguous option {}: could be {}", word, atcl_spell(names));
}

void ATCL_ARGS::add_value(const ATCL_OPTION& option, const std::string& word)
{
    std::vector<std::string>& values = values_of(option);
    if (option.kind != TCL_OPTION_KIND::STRING_LIST && !values.empty())
        throw USER_ERROR("{} is given twice", atcl_spell(option));

    const bool is_tcl_list = option.kind == TCL_OPTION_KIND::STRING_LIST && !option.is_positional;
    const auto elements = is_tcl_list ? atcl_split_list(word) : std::optional(std::vector{word});
    if (!elements)
        throw USER_ERROR("{} needs a list, not \"{}\"", atcl_spell(option), word);
    for (const std::string& element : *elements) {
        if (!option.values.empty() && std::ranges::find(option.values, element) == option.values.end())
            throw USER_ERROR("{} must be one of {}, not \"{}\"", atcl_spell(option), atcl_spell_values(option),
                             element);
        values.push_back(element);
    }

    if (option.kind == TCL_OPTION_KIND::INT)
        get_int_arg_option(option.name);
    else if (option.kind == TCL_OPTION_KIND::UINT)
        get_uint_arg_option(option.name);
}

void ATCL_ARGS::check_presence() const
{
    const auto is_given = [this](std::string_view name) { return is_option_given(name); };
    for (const ATCL_OPTION& option : m_command.options) {
        if (option.is_required && !is_given(option.name))
            throw USER_ERROR("{} is required", atcl_spell(option));
    }
    if (std::ranges::count_if(m_command.at_most_one_of, is_given) > 1)
        throw USER_ERROR("give at most one of {}", atcl_spell(m_command.at_most_one_of));
    if (!m_command.at_least_one_of.empty() && std::ranges::none_of(m_command.at_least_one_of, is_given))
        throw USER_ERROR("give at least one of {}", atcl_spell(m_command.at_least_one_of));
}

const std::vector<std::string>& ATCL_ARGS::get_mult_arg_option(std::string_view name) const
{
    return m_values[&declared(name) - m_command.options.data()];
}

Tcl_Obj* ATCL_ARGS::get_object(std::string_view name) const
{
    const int word = m_last_words[&declared(name) - m_command.options.data()];
    return m_objects && word >= 0 ? m_objects[word] : nullptr;
}

const std::string& ATCL_ARGS::get_one_arg_option(std::string_view name) const
{
    static const std::string absent;
    const std::vector<std::string>& values = get_mult_arg_option(name);
    return values.empty() ? absent : values.front();
}

template <typename NUMBER>
std::optional<NUMBER> ATCL_ARGS::strict_number(std::string_view name) const
{
    if (!is_option_given(name))
        return std::nullopt;
    return atcl_parse_number<NUMBER>(atcl_spell(declared(name)), get_one_arg_option(name));
}

std::optional<int> ATCL_ARGS::get_int_arg_option(std::string_view name) const
{
    return strict_number<int>(name);
}

std::optional<unsigned> ATCL_ARGS::get_uint_arg_option(std::string_view name) const
{
    return strict_number<unsigned>(name);
}

std::optional<double> ATCL_ARGS::get_double_arg_option(std::string_view name) const
{
    return strict_number<double>(name);
}

std::optional<int> ATCL_ARGS::get_int_arg_pos_option(std::string_view name) const
{
    return parse_number<int>(get_one_arg_option(name));
}

int ATCL_ARGS::ok() const
{
    Tcl_ResetResult(m_interp);
    return TCL_OK;
}

int ATCL_ARGS::ok(std::string_view text) const
{
    atcl_set_result(m_interp, text);
    return TCL_OK;
}

int ATCL_ARGS::ok(long long number) const
{
    Tcl_SetObjResult(m_interp, Tcl_NewWideIntObj(number));
    return TCL_OK;
}

int ATCL_ARGS::ok_list(const std::vector<std::string>& elements) const
{
    Tcl_SetObjResult(m_interp, atcl_new_list(elements));
    return TCL_OK;
}

int ATCL_ARGS::error(std::string_view text) const
{
    Tcl_ResetResult(m_interp);
    atcl_set_result(m_interp, text);
    return TCL_ERROR;
}

template <typename NUMBER>
NUMBER atcl_parse_number(std::string_view option, std::string_view text)
{
    const std::optional<NUMBER> number = parse_number<NUMBER>(text);
    if (!number)
        throw USER_ERROR("{} needs {}, not \"{}\"", option, expected_number(NUMBER{}), text);
    return *number;
}

template int atcl_parse_number<int>(std::string_view option, std::string_view text);
template unsigned atcl_parse_number<unsigned>(std::string_view option, std::string_view text);
template double atcl_parse_number<double>(std::string_view option, std::string_view text);
