#include "platform/netlist/memory_image.h"

#include "platform/core/text.h"
#include "platform/core/user_error.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <sstream>

namespace {

using WORD = std::vector<bool>;
using WORDS = std::vector<WORD>;

constexpr int DECIMAL = 10;
constexpr int HEXADECIMAL = 16;

/// Digits of a radix that is a power of two, so a word may be of any length.
std::optional<WORD> read_digits(std::string_view digits, int radix)
{
    WORD word;
    for (size_t position = digits.size(); position-- > 0;) {
        const std::optional<unsigned> digit = gen_parse_digits<unsigned>(digits.substr(position, 1), radix);
        if (!digit)
            return std::nullopt;
        for (int weight = 1; weight < radix; weight *= 2)
            word.push_back((*digit & weight) != 0);
    }
    return word;
}

/// A negative number is written in two's complement.
std::optional<WORD> read_decimal(std::string_view text, size_t width)
{
    const bool is_negative = text.starts_with('-');
    const std::optional<uint64_t> magnitude = gen_parse_digits<uint64_t>(text.substr(is_negative ? 1 : 0), DECIMAL);
    if (!magnitude)
        return std::nullopt;
    const bool is_inverted = is_negative && *magnitude != 0;
    WORD word;
    for (uint64_t rest = *magnitude - (is_inverted ? 1 : 0); rest != 0; rest >>= 1)
        word.push_back(((rest & 1) != 0) != is_inverted);
    if (is_inverted && word.size() >= width)
        return std::nullopt;
    word.resize(std::max(word.size(), width), is_inverted);
    return word;
}

class MIF_PARSER {
public:
    MIF_PARSER(std::string_view text, std::string_view file) : m_text(text), m_file(file) { advance(); }

    WORDS parse()
    {
        while (!take("CONTENT"))
            parse_setting();
        if (m_width == 0 || m_words.empty())
            fail("WIDTH and DEPTH must come before CONTENT");
        expect("BEGIN");
        while (!take("END"))
            parse_entry();
        return std::move(m_words);
    }

private:
    void parse_setting()
    {
        const std::string name = m_token;
        advance();
        expect("=");
        if (name == "WIDTH")
            m_width = take_number(DECIMAL, 1, CDB_MEMORY_IMAGE::MAX_WIDTH);
        else if (name == "DEPTH")
            m_words.resize(take_number(DECIMAL, 1, CDB_MEMORY_IMAGE::MAX_DEPTH));
        else if (name == "ADDRESS_RADIX")
            m_address_radix = take_radix();
        else if (name == "DATA_RADIX")
            m_data_radix = take_radix();
        else
            fail(fmt::format("there is no setting {:.40}", gen_printable(name)));
        expect(";");
    }

    /// `A : WORD...;` fills the addresses from A on, and `[A..B] : WORD...;` repeats its words over the range.
    void parse_entry()
    {
        const bool is_range = take("[");
        const size_t first = take_number(m_address_radix, 0, m_words.size() - 1);
        size_t last = m_words.size() - 1;
        if (is_range) {
            expect(".");
            expect(".");
            last = take_number(m_address_radix, first, last);
            expect("]");
        }
        expect(":");
        WORDS words;
        do {
            if (first + words.size() > last)
                fail("there are more words than addresses");
            words.push_back(take_word());
        } while (!take(";"));

        const size_t count = is_range ? last - first + 1 : words.size();
        for (size_t offset = 0; offset < count; ++offset)
            m_words[first + offset] = words[offset % words.size()];
    }

    WORD take_word()
    {
        const std::optional<WORD> word =
            m_data_radix == DECIMAL ? read_decimal(m_token, m_width) : read_digits(m_token, m_data_radix);
        const auto width = static_cast<std::ptrdiff_t>(m_width);
        if (m_token.empty() || !word ||
            (word->size() > m_width && std::find(word->begin() + width, word->end(), true) != word->end()))
            fail_to_find(fmt::format("a word of {} bits", m_width));
        advance();
        return *word;
    }

    size_t take_number(int radix, size_t min, size_t max)
    {
        const std::optional<size_t> number = gen_parse_digits<size_t>(m_token, radix);
        if (!number || *number < min || *number > max)
            fail_to_find(fmt::format("a number from {} to {}", min, max));
        advance();
        return *number;
    }

    int take_radix()
    {
        static const std::map<std::string_view, int> radixes{
            {"BIN", 2}, {"OCT", 8}, {"DEC", DECIMAL}, {"UNS", DECIMAL}, {"HEX", HEXADECIMAL}};
        const auto radix = radixes.find(m_token);
        if (radix == radixes.end())
            fail_to_find("BIN, OCT, DEC, UNS or HEX");
        advance();
        return radix->second;
    }

    bool take(std::string_view token)
    {
        if (m_token != token)
            return false;
        advance();
        return true;
    }

    void expect(std::string_view token)
    {
        if (!take(token))
            fail_to_find(fmt::format("\"{}\"", token));
    }

    /// A token is a run of letters and digits, or one other character. It is empty at the end of the text.
    void advance()
    {
        skip_blanks_and_comments();
        const auto is_in_word = [&] {
            return m_next < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_next])) != 0 || m_text[m_next] == '_');
        };
        m_start = m_next;
        if (m_next < m_text.size() && (is_in_word() || m_text[m_next] == '-')) {
            for (++m_next; is_in_word();)
                ++m_next;
        } else if (m_next < m_text.size()) {
            ++m_next;
        }
        m_token = gen_toupper(m_text.substr(m_start, m_next - m_start));
    }

    void skip_blanks_and_comments()
    {
        while (m_next < m_text.size()) {
            size_t last = m_next;
            if (m_text[m_next] == '%')
                last = m_text.find('%', m_next + 1);
            else if (m_text.substr(m_next).starts_with("--"))
                last = m_text.find('\n', m_next);
            else if (std::isspace(static_cast<unsigned char>(m_text[m_next])) == 0)
                return;
            m_next = std::min(last, m_text.size() - 1) + 1;
        }
    }

    [[noreturn]] void fail_to_find(std::string_view wanted) const
    {
        fail(m_token.empty() ? fmt::format("expected {}, but the file ends", wanted)
                             : fmt::format("expected {}, not \"{:.40}\"", wanted, gen_printable(m_token)));
    }

    [[noreturn]] void fail(std::string_view fault) const
    {
        throw USER_ERROR("{}:{}: {}", m_file, 1 + std::ranges::count(m_text.substr(0, m_start), '\n'), fault);
    }

    std::string_view m_text;
    std::string_view m_file;
    size_t m_start = 0;
    size_t m_next = 0;
    std::string m_token;
    size_t m_width = 0;
    int m_address_radix = HEXADECIMAL;
    int m_data_radix = HEXADECIMAL;
    WORDS m_words;
};

/// ":" and then in hexadecimal: a byte count, two bytes of address, the kind, the bytes, and a checksum.
struct HEX_RECORD {
    enum KIND { DATA = 0, END = 1, SEGMENT = 2, UPPER_ADDRESS = 4 };
    static constexpr size_t HEAD_BYTES = 4;

    unsigned kind;
    size_t address;
    std::string_view digits;

    static std::optional<HEX_RECORD> parse(std::string_view line)
    {
        std::vector<unsigned> bytes;
        for (size_t position = 1; position + 1 < line.size(); position += 2)
            if (const std::optional<unsigned> byte = gen_parse_digits<unsigned>(line.substr(position, 2), HEXADECIMAL))
                bytes.push_back(*byte);
        if (!line.starts_with(':') || bytes.empty() || line.size() != 1 + 2 * bytes.size() ||
            bytes.size() != HEAD_BYTES + bytes[0] + 1 || (std::reduce(bytes.begin(), bytes.end()) & 0xFF) != 0)
            return std::nullopt;
        return HEX_RECORD{bytes[3], bytes[1] << 8 | bytes[2], line.substr(1 + 2 * HEAD_BYTES, size_t{2} * bytes[0])};
    }
};

} // namespace

CDB_MEMORY_IMAGE CDB_MEMORY_IMAGE::parse_mif(std::string_view text, std::string_view file)
{
    CDB_MEMORY_IMAGE image;
    image.m_words = MIF_PARSER(text, file).parse();
    return image;
}

CDB_MEMORY_IMAGE CDB_MEMORY_IMAGE::parse_hex(std::string_view text, std::string_view file)
{
    CDB_MEMORY_IMAGE image;
    image.m_words.resize(MAX_DEPTH);
    std::istringstream lines{std::string(text)};
    size_t base = 0;
    int line_number = 1;
    for (std::string line; std::getline(lines, line); ++line_number) {
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty())
            continue;
        const std::optional<HEX_RECORD> record = HEX_RECORD::parse(line);
        if (!record)
            throw USER_ERROR("{}:{}: the record is malformed, or its checksum is wrong", file, line_number);
        if (record->kind == HEX_RECORD::END)
            return image;
        if (record->kind == HEX_RECORD::SEGMENT || record->kind == HEX_RECORD::UPPER_ADDRESS)
            base = size_t{gen_parse_digits<uint16_t>(record->digits, HEXADECIMAL).value_or(0)}
                   << (record->kind == HEX_RECORD::SEGMENT ? 4 : 16);
        if (record->kind != HEX_RECORD::DATA)
            continue;
        if (base + record->address >= MAX_DEPTH)
            throw USER_ERROR("{}:{}: no memory has more than {} words", file, line_number, MAX_DEPTH);
        image.m_words[base + record->address] = *read_digits(record->digits, HEXADECIMAL);
    }
    throw USER_ERROR("{}:{}: the end record is missing", file, line_number);
}

size_t CDB_MEMORY_IMAGE::max_file_size(size_t depth)
{
    constexpr size_t ROOM_PER_WORD = 64;
    constexpr size_t ROOM_FOR_SETTINGS = size_t{1} << 20;
    return std::min(depth, MAX_DEPTH) * (MAX_WIDTH + ROOM_PER_WORD) + ROOM_FOR_SETTINGS;
}

std::string CDB_MEMORY_IMAGE::get_slice_contents(size_t bit, size_t depth) const
{
    std::vector<unsigned> digits((depth + 3) / 4);
    for (size_t address = 0; address < std::min(depth, m_words.size()); ++address)
        if (bit < m_words[address].size() && m_words[address][bit])
            digits[address / 4] |= 1U << address % 4;
    while (digits.size() > 1 && digits.back() == 0)
        digits.pop_back();
    return fmt::format("{:X}", fmt::join(digits.rbegin(), digits.rend(), ""));
}
