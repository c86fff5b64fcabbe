#include "platform/netlist/blif_output.h"

#include <algorithm>

/// A function over distinct nets, with the constants and inversions folded in.
struct BLIF_OUTPUT::TRUTH_TABLE {
    std::vector<std::string_view> nets;
    std::vector<bool> outputs; ///< By row; net k has the level of bit k.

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

        for (unsigned row = 0; row < 1U << nets.size(); ++row) {
            unsigned levels = inversions;
            for (size_t column = 0; column < nets.size(); ++column)
                levels ^= (row >> column & 1) != 0 ? inputs_of_net[column] : 0;
            outputs.push_back(function(levels));
        }
    }

    size_t count_ones() const { return std::count(outputs.begin(), outputs.end(), true); }
    bool is_constant() const { return count_ones() % outputs.size() == 0; }
};

void BLIF_OUTPUT::add_line(std::string_view line)
{
    m_text.append(line).push_back('\n');
}

void BLIF_OUTPUT::write(const std::string& net, const TRUTH_TABLE& table)
{
    if (table.is_constant()) {
        add_line(".names " + net + (table.outputs.front() ? "\n1" : ""));
        return;
    }
    m_text += ".names ";
    for (const std::string_view input : table.nets)
        m_text.append(input).push_back(' ');
    add_line(net);

    const bool listed_level = table.count_ones() * 2 <= table.outputs.size();
    for (size_t row = 0; row < table.outputs.size(); ++row) {
        if (table.outputs[row] != listed_level)
            continue;
        for (size_t column = 0; column < table.nets.size(); ++column)
            m_text += (row >> column & 1) != 0 ? '1' : '0';
        add_line(listed_level ? " 1" : " 0");
    }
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
        return BLIF_LITERAL::constant(table.outputs.front());
    if (table.nets.size() == 1)
        return {std::string(table.nets.front()), table.outputs.front()};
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
