#include "platform/core/text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t LONGEST_QUOTED_WORD = 100;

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

namespace {

// Letters inserted, deleted, changed, or two neighbours swapped.
size_t edit_distance(std::string_view from, std::string_view to)
{
    std::vector<std::vector<size_t>> cost(from.size() + 1, std::vector<size_t>(to.size() + 1));
    for (size_t i = 0; i <= from.size(); ++i) {
        for (size_t j = 0; j <= to.size(); ++j) {
            if (i == 0 || j == 0) {
                cost[i][j] = i + j;
                continue;
            }
            cost[i][j] = std::min(
                {cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
        }
    }
    return cost[from.size()][to.size()];
}

// As "clk" is of "clock": more than half of its letters, at least three, in order, and its first and its last.
bool abbreviates(std::string_view shorter, std::string_view longer)
{
    if (shorter.size() < 3 || shorter.size() >= longer.size() || shorter.size() * 2 <= longer.size() ||
        shorter.front() != longer.front() || shorter.back() != longer.back())
        return false;
    size_t at = 0;
    for (const char letter : longer)
        at += at < shorter.size() && shorter[at] == letter ? 1 : 0;
    return at == shorter.size();
}

} // namespace

std::vector<std::string> gen_closest_words(std::string_view typed, std::span<const std::string> words, size_t count)
{
    // Nobody mistypes a word this long, and comparing it would cost its length squared.
    constexpr size_t LONGEST = 64;
    if (typed.size() > LONGEST)
        return {};
    // Long words a typist gets more wrong; a third of the letters stays a fair bound.
    const size_t limit = std::max<size_t>(1, typed.size() / 3);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& word : words) {
        const bool begins_alike = word.size() > typed.size() && word.starts_with(typed) && typed.size() >= 3;
        size_t distance = begins_alike ? 1 : edit_distance(typed, word);
        // An abbreviation, either way, is as near as the farthest typing error.
        if (distance > limit && (abbreviates(typed, word) || abbreviates(word, typed)))
            distance = limit;
        if (distance <= limit && word != typed)
            near.emplace_back(distance, word);
    }
    std::ranges::sort(near);
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::vector<std::string> closest;
    for (size_t at = 0; at < near.size() && at < count; ++at)
        closest.push_back(near[at].second);
    return closest;
}

std::string gen_closest_phrase(std::span<const std::string> closest, std::string_view start, std::string_view noun)
{
    const bool is_one = closest.size() == 1;
    const std::string named = noun.empty() ? std::string() : fmt::format(" {}{}", noun, is_one ? "" : "s");
    return fmt::format("{}{} {} {}", start, named, is_one ? "is" : "are", fmt::join(closest, ", "));
}

std::string gen_excerpt(std::string_view text, size_t longest, size_t head, size_t tail)
{
    if (text.size() <= longest)
        return std::string(text);
    // In UTF-8 every byte but the later ones of a character starts one.
    const auto starts_character = [text](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U; };
    size_t head_end = std::min(head, text.size());
    while (head_end > 0 && head_end < text.size() && !starts_character(head_end))
        --head_end;
    size_t tail_start = text.size() - std::min(tail, text.size() - head_end);
    while (tail_start < text.size() && !starts_character(tail_start))
        ++tail_start;
    const std::string_view kept_tail = text.substr(tail_start);
    return fmt::format("{} [... {} of {} characters left out ...]{}{}", text.substr(0, head_end), tail_start - head_end,
                       text.size(), kept_tail.empty() ? "" : " ", kept_tail);
}

std::string gen_quoted_word(std::string_view word)
{
    return gen_excerpt(word, LONGEST_QUOTED_WORD, LONGEST_QUOTED_WORD);
}

std::string gen_shorten_quoted_words(std::string text, std::span<const std::string_view> words)
{
    // Past the longest line that a message of the libraries is meant to hold.
    constexpr size_t LONGEST_NAME = 4096;
    for (const std::string_view word : words) {
        if (word.size() <= LONGEST_QUOTED_WORD)
            continue;
        const std::string_view probe = word.substr(0, LONGEST_QUOTED_WORD);
        for (size_t at = text.find(probe); at != std::string::npos; at = text.find(probe, at)) {
            const auto [word_end, text_end] = std::ranges::mismatch(word, std::string_view(text).substr(at));
            const auto matched = static_cast<size_t>(word_end - word.begin());
            const std::string excerpt = gen_quoted_word(word.substr(0, matched));
            text.replace(at, matched, excerpt);
            at += excerpt.size();
        }
    }
    for (size_t start = text.find_first_not_of(" \t\n"); start != std::string::npos;
         start = text.find_first_not_of(" \t\n", start)) {
        const size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        if (end - start <= LONGEST_NAME) {
            start = end;
            continue;
        }
        const std::string excerpt = gen_quoted_word(std::string_view(text).substr(start, end - start));
        text.replace(start, end - start, excerpt);
        start += excerpt.size();
    }
    return text;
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
