#include "fitter/ftcl/eco/ftcl_eco_words.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace {

std::optional<int64_t> read_leading_number(std::string_view word, int64_t max)
{
    word.remove_prefix(std::min(word.find_first_not_of(" \t\n\v\f\r"), word.size()));
    if (word.starts_with('+') && !word.starts_with("+-"))
        word.remove_prefix(1);
    int64_t number = 0;
    const bool is_number = std::from_chars(word.data(), word.data() + word.size(), number).ec == std::errc();
    return is_number && number >= std::numeric_limits<int32_t>::min() && number <= max ? std::optional(number)
                                                                                       : std::nullopt;
}

} // namespace

const std::string& ftcl_eco_subcommand(const ATCL_ARGS& args)
{
    return args.get_one_arg_option("command");
}

const std::string& ftcl_eco_arg(const ATCL_ARGS& args, int number)
{
    static constexpr std::array names{"arg1", "arg2", "arg3", "arg4", "arg5", "arg6"};
    return args.get_one_arg_option(names.at(static_cast<size_t>(number - 1)));
}

std::vector<std::string> ftcl_eco_split(std::string_view text, char separator)
{
    std::vector<std::string> fields;
    for (size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        fields.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    fields.emplace_back(text);
    return fields;
}

bool ftcl_eco_has_option(std::string_view options, std::string_view word)
{
    const std::vector<std::string> words = ftcl_eco_split(options, ',');
    return std::ranges::find(words, word) != words.end();
}

std::optional<int32_t> ftcl_eco_read_int(std::string_view word)
{
    const std::optional<int64_t> number = read_leading_number(word, std::numeric_limits<int32_t>::max());
    return number ? std::optional(static_cast<int32_t>(*number)) : std::nullopt;
}

std::optional<uint32_t> ftcl_eco_read_uint(std::string_view word)
{
    const std::optional<int64_t> number = read_leading_number(word, std::numeric_limits<uint32_t>::max());
    return number ? std::optional(static_cast<uint32_t>(*number)) : std::nullopt;
}
