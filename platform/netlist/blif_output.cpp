#include "platform/netlist/blif_output.h"

#include "platform/netlist/cdb_lutmask.h"

#include <algorithm>

namespace {

/// An irredundant sum of products, by Minato and Morreale. Equivalence checkers are many times faster on these than on
/// lists of minterms.
class COVER {
public:
    COVER(uint64_t function, int inputs) : m_cube(inputs, '-') { cover(function, function, inputs); }

    const std::vector<std::string>& cubes() const { return m_cubes; }

private:
    /// Adds cubes over the first `inputs` inputs that hold all of `needed` and nothing outside `allowed`, and returns
    /// what they hold.
    uint64_t cover(uint64_t needed, uint64_t allowed, int inputs)
    {
        if (needed == 0)
            return 0;
        if (allowed == ~uint64_t{0}) {
            m_cubes.push_back(m_cube);
            return allowed;
        }
        const int input = inputs - 1;
        const auto at = [input](uint64_t mask, bool level) { return CDB_LUTMASK{0, mask}.cofactor(input, level).mask; };

        m_cube[input] = '0';
        const uint64_t low = cover(at(needed, false) & ~at(allowed, true), at(allowed, false), input);
        m_cube[input] = '1';
        const uint64_t high = cover(at(needed, true) & ~at(allowed, false), at(allowed, true), input);
        m_cube[input] = '-';
        const uint64_t rest = cover((at(needed, false) & ~low) | (at(needed, true) & ~high),
                                    at(allowed, false) & at(allowed, true), input);
        return rest | (high & CDB_LUTMASK::input_mask(input)) | (low & ~CDB_LUTMASK::input_mask(input));
    }

    std::string m_cube;
    std::vector<std::string> m_cubes;
};

} // namespace

/// A function over distinct nets, with the constants and inversions folded in.
struct BLIF_OUTPUT::TRUTH_TABLE {
    std::vector<std::string_view> nets;
    uint64_t mask = 0; ///< As of a LUT whose input k is net k.

    TRUTH_TABLE(const LITERALS& inputs, const FUNCTION& function)
    {
        unsigned inversions = 0;
        std::vector<unsigned> inputs_of_net;
        for (size_t input = 0; input < inputs.size(); ++input) {
            inversions |= unsigned{inputs[input].inverted} << input;
            if (inputs[input].is_constant())
                continue;
            const size_t column = std::find(nets.begin(), nets.end(), inputs[input].net) - nets.begin();
            if (column == nets.size()) {
                nets.emplace_back(inputs[input].net);
                inputs_of_net.push_back(0);
            }
            inputs_of_net[column] |= 1U << input;
        }

        for (unsigned row = 0; row < 1U << CDB_LUTMASK::MAX_INPUTS; ++row) {
            unsigned levels = inversions;
            for (size_t column = 0; column < nets.size(); ++column)
                levels ^= (row >> column & 1) == 0 ? inputs_of_net[column] : 0;
            mask |= uint64_t{function(levels)} << row;
        }
    }

    bool is_constant() const { return mask == 0 || ~mask == 0; }
    bool output_at_all_low() const { return CDB_LUTMASK{0, mask}.evaluate(0); }
};

void BLIF_OUTPUT::add_line(std::string_view line)
{
    m_text.append(line).push_back('\n');
}

void BLIF_OUTPUT::write(const std::string& net, const TRUTH_TABLE& table)
{
    if (table.is_constant()) {
        add_line(".names " + net + (table.output_at_all_low() ? "\n1" : ""));
        return;
    }
    m_text += ".names ";
    for (const std::string_view input : table.nets)
        m_text.append(input).push_back(' ');
    add_line(net);

    const COVER on_set(table.mask, static_cast<int>(table.nets.size()));
    const COVER off_set(~table.mask, static_cast<int>(table.nets.size()));
    const bool lists_on_set = on_set.cubes().size() <= off_set.cubes().size();
    for (const std::string& cube : (lists_on_set ? on_set : off_set).cubes())
        add_line(cube + (lists_on_set ? " 1" : " 0"));
}

void BLIF_OUTPUT::define(const std::string& net, const LITERALS& inputs, const FUNCTION& function)
{
    write(net, TRUTH_TABLE(inputs, function));
}

void BLIF_OUTPUT::define_buffer(const std::string& net, const BLIF_LITERAL& input)
{
    define(net, {input}, [](unsigned level) { return level != 0; });
}

BLIF_LITERAL BLIF_OUTPUT::derive(std::string_view name, const LITERALS& inputs, const FUNCTION& function)
{
    const TRUTH_TABLE table(inputs, function);
    if (table.is_constant())
        return BLIF_LITERAL::constant(table.output_at_all_low());
    if (table.nets.size() == 1)
        return {std::string(table.nets.front()), table.output_at_all_low()};
    const std::string net = claim(name);
    write(net, table);
    return {net};
}

std::string BLIF_OUTPUT::net_of(const BLIF_LITERAL& literal)
{
    if (!literal.is_constant() && !literal.inverted)
        return literal.net;
    std::string& net = m_literal_nets[literal];
    if (net.empty()) {
        net = claim(!literal.is_constant() ? literal.net + "~not" : literal.inverted ? "~VCC" : "~GND");
        define_buffer(net, literal);
    }
    return net;
}
