#include "platform/netlist/cdb_lutmask.h"

#include "platform/core/text.h"

#include <cctype>
#include <optional>
#include <string>

namespace {

class EQUATION_PARSER {
public:
    EQUATION_PARSER(std::string_view text, int num_inputs) : m_text(gen_toupper(text)), m_num_inputs(num_inputs) {}

    std::optional<uint64_t> parse()
    {
        const uint64_t mask = parse_or();
        skip_blanks();
        return m_is_valid && m_position == m_text.size() ? std::optional(mask) : std::nullopt;
    }

private:
    static constexpr int MAX_NESTING = 200;

    uint64_t parse_or()
    {
        uint64_t mask = parse_xor();
        while (take_one_of("#|+"))
            mask |= parse_xor();
        return mask;
    }

    uint64_t parse_xor()
    {
        uint64_t mask = parse_and();
        while (take_one_of("$^"))
            mask ^= parse_and();
        return mask;
    }

    uint64_t parse_and()
    {
        uint64_t mask = parse_factor();
        while (take_one_of("&*"))
            mask &= parse_factor();
        return mask;
    }

    uint64_t parse_factor()
    {
        uint64_t inversion = 0;
        while (take_one_of("!~"))
            inversion = ~inversion;
        return inversion ^ (take_one_of("(") ? parse_bracket() : parse_operand());
    }

    uint64_t parse_bracket()
    {
        if (++m_nesting > MAX_NESTING)
            return fail();
        const uint64_t mask = parse_or();
        --m_nesting;
        return take_one_of(")") ? mask : fail();
    }

    uint64_t parse_operand()
    {
        std::string word;
        while (std::isalnum(next()) != 0)
            word += m_text[m_position++];
        if (word == "0" || word == "GND")
            return 0;
        if (word == "1" || word == "VCC")
            return ~uint64_t{0};
        if (word.starts_with("DATA"))
            word.erase(0, 4);
        const int input = word.size() == 1 ? word[0] - 'A' : -1;
        const bool exists = input >= 0 && input < m_num_inputs && input < CDB_LUTMASK::MAX_INPUTS;
        return exists ? CDB_LUTMASK::input_mask(input) : fail();
    }

    bool take_one_of(std::string_view symbols)
    {
        skip_blanks();
        if (!m_is_valid || symbols.find(m_text[m_position]) == std::string_view::npos)
            return false;
        ++m_position;
        return true;
    }

    void skip_blanks()
    {
        while (std::isspace(next()) != 0)
            ++m_position;
    }

    /// The terminating zero at the end of the text.
    int next() const { return static_cast<unsigned char>(m_text[m_position]); }

    uint64_t fail()
    {
        m_is_valid = false;
        return 0;
    }

    std::string m_text;
    size_t m_position = 0;
    int m_num_inputs;
    int m_nesting = 0;
    bool m_is_valid = true;
};

} // namespace

int CDB_LUTMASK::max_num_inputs = MAX_INPUTS;

void CDB_LUTMASK::set_value(int inputs, uint64_t value)
{
    *this = {inputs, value};
    for (int unused = inputs; unused < MAX_INPUTS; ++unused)
        *this = cofactor(unused, true);
}

bool CDB_LUTMASK::set_equation(std::string_view equation)
{
    const std::optional<uint64_t> parsed = EQUATION_PARSER(equation, num_inputs).parse();
    mask = parsed.value_or(mask);
    return parsed.has_value();
}

CDB_LUTMASK CDB_LUTMASK::cofactor(int input, bool level) const
{
    const int distance = 1 << input;
    const uint64_t kept = (level ? mask : mask >> distance) & input_mask(input);
    return {num_inputs, kept | kept << distance};
}

CDB_LUTMASK CDB_LUTMASK::with_inverted_input(int input) const
{
    const uint64_t high = input_mask(input);
    return {num_inputs, (cofactor(input, false).mask & high) | (cofactor(input, true).mask & ~high)};
}
