#pragma once

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string gen_toupper(std::string_view text);
std::string gen_tolower(std::string_view text);
// A piece of what a file holds, fit to quote in a message: every character that is not printable becomes a "?".
std::string gen_printable(std::string_view text);
// A text fit to echo in a message: one longer than `longest` keeps about its first `head` and last `tail` characters,
// never half of one, and says how many it leaves out: "xxxx [... 999900 of 1000000 characters left out ...]".
std::string gen_excerpt(std::string_view text, size_t longest, size_t head, size_t tail = 0);
// A word that a message quotes, such as a name that a command was given: one of a megabyte would fill every line that
// names it, so past 100 characters it keeps the first 100 and says how many it leaves out.
std::string gen_quoted_word(std::string_view word);
// The text with every word that it quotes shortened so: each piece that is one of `words`, or the beginning of one,
// as a node's name is of the name of its port, and each run of more than 4,096 characters without a blank, which is
// no name.
std::string gen_shorten_quoted_words(std::string text, std::span<const std::string_view> words = {});
// One word of a Tcl script: in double quotes, with all that Tcl would substitute escaped.
std::string gen_tcl_quoted(std::string_view text);
// The words nearest to a mistyped one, nearest first and at most `count`; none where every word is far from it, as
// a word of few letters is from another that shares only a few of them. A word that abbreviates the other, as "clk"
// does "clock", is near.
std::vector<std::string> gen_closest_words(std::string_view typed, std::span<const std::string> words,
                                           size_t count = 3);
// "the closest is X" or "the closest commands are X, Y": `start`, the noun in the number of the words, and the words.
std::string gen_closest_phrase(std::span<const std::string> closest, std::string_view start = "the closest",
                               std::string_view noun = "");

// The number that the whole text spells, or nothing: no blanks, nothing after it, and in the range of the type.
template <typename NUMBER>
std::optional<NUMBER> gen_parse_number(std::string_view text)
{
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    NUMBER number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

// The same for an integer in any radix, without a plus sign or a prefix.
template <typename INTEGER>
std::optional<INTEGER> gen_parse_digits(std::string_view text, int radix)
{
    INTEGER number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, radix);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

// on, true, yes or 1; off, false, no or 0; in either case.
std::optional<bool> gen_parse_bool(std::string_view text);
