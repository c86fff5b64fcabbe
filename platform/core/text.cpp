#include "platform/core/text.h"

#include <algorithm>

#include <cctype>

namespace {

std::string mapped(std::string_view text, int (*map)(int))
{
    std::string result(text);
    for (char& letter : result)
        letter = static_cast<char>(map(static_cast<unsigned char>(letter)));
    return result;
}

} // namespace

std::string gen_toupper(std::string_view text)
{
    return mapped(text, std::toupper);
}

std::string gen_tolower(std::string_view text)
{
    return mapped(text, std::tolower);
}

std::string gen_printable(std::string_view text)
{
    std::string printable(text);
    std::ranges::replace_if(
        printable, [](char letter) { return letter < ' ' || letter > '~'; }, '?');
    return printable;
}

std::string gen_tcl_quoted(std::string_view text)
{
    std::string word = "\"";
    for (const char character : text) {
        if (std::string_view("\\\"$[]").find(character) != std::string_view::npos)
            word += '\\';
        word += character;
    }
    return word + '"';
}

std::optional<bool> gen_parse_bool(std::string_view text)
{
    const std::string word = gen_tolower(text);
    if (word == "on" || word == "true" || word == "yes" || word == "1")
        return true;
    if (word == "off" || word == "false" || word == "no" || word == "0")
        return false;
    return std::nullopt;
}
