#include "tests/support/sim_mac.h"

#include "platform/core/enums/mac_mode.h"
#include "platform/netlist/cdb_atom_node.h"

#include <memory>
#include <set>

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using PARAM = ATOM_PARAMETER;
using enum ATOM_PARAMETER;
using WORD = std::vector<SIM_SIGNAL>;

constexpr int SCAN_BITS = 27;
constexpr int OPERAND_CLEAR = 0;
constexpr int RESULT_CLEAR = 1;

struct OPERAND {
    IN port;
    PARAM width;
    PARAM clock;
};

struct MULTIPLIER {
    char digit;
    OPERAND x, y, z;
    IN select;
    PARAM select_clock, x_source, x_signed, y_signed, preadder, subtract;
    OUT x_register, y_register, z_register, select_register, y_scan_register;
};

constexpr MULTIPLIER A{'0',
                       {IN::DSP_MULT0_X, DSP_AX_WIDTH, DSP_AX_CLOCK},
                       {IN::DSP_MULT0_Y, DSP_AY_WIDTH, DSP_AY_CLOCK},
                       {IN::DSP_MULT0_Z, DSP_AZ_WIDTH, DSP_AZ_CLOCK},
                       IN::DSP_MULT0_COEF_SELECT,
                       DSP_COEFSELA_CLOCK,
                       CGA_ENUM_OPERAND_SOURCE_MAX,
                       DSP_MULT0_X_SIGNED,
                       DSP_MULT0_Y_SIGNED,
                       DSP_MULT0_PREADDER,
                       DSP_MULT0_PREADDER_SUBTRACT,
                       OUT::DSP_AX_REGISTER,
                       OUT::DSP_AY_REGISTER,
                       OUT::DSP_AZ_REGISTER,
                       OUT::DSP_COEFSELA_REGISTER,
                       OUT::DSP_AY_SCAN_REGISTER};
constexpr MULTIPLIER B{'1',
                       {IN::DSP_MULT1_X, DSP_BX_WIDTH, DSP_BX_CLOCK},
                       {IN::DB_DATA_BY, DSP_BY_WIDTH, DSP_BY_CLOCK},
                       {IN::DSP_MULT1_Z, DSP_BZ_WIDTH, DSP_BZ_CLOCK},
                       IN::DSP_MULT1_COEF_SELECT,
                       DSP_COEFSELB_CLOCK,
                       DSP_MULT1_X_SOURCE,
                       DSP_MULT1_X_SIGNED,
                       DSP_MULT1_Y_SIGNED,
                       DSP_MULT1_PREADDER,
                       DSP_MULT1_PREADDER_SUBTRACT,
                       OUT::DSP_BX_REGISTER,
                       OUT::DSP_BY_REGISTER,
                       OUT::DSP_BZ_REGISTER,
                       OUT::DSP_COEFSELB_REGISTER,
                       OUT::DSP_BY_SCAN_REGISTER};

/// Negative numbers wrap around.
uint64_t value_of(const WORD& word, SIM_WIRES wires, bool is_signed = false)
{
    uint64_t value = 0;
    for (size_t bit = 0; bit < word.size(); ++bit)
        value |= uint64_t{word[bit](wires)} << bit;
    return is_signed && word.back()(wires) ? value | ~uint64_t{0} << word.size() : value;
}

class MAC_COMPILER {
public:
    MAC_COMPILER(const CDB_ATOM_NODE& mac, const SIM_TERMINALS& terminals, SIM_CIRCUIT& circuit)
        : m_mac(mac), m_terminals(terminals), m_circuit(circuit)
    {
        for (const CDB_ATOM_OTERM* oterm : mac.oterms())
            m_result_bits = std::max(m_result_bits, oterm->get_literal_index() + 1);
    }

    void compile()
    {
        WORD y = registered(get(DSP_MULT0_USES_SCAN) ? scan_input() : operand(A.y, y_bits()), A.y.clock);
        drive(A.y_register, y);
        WORD scan = registered(y, DSP_SCAN_DELAY_CLOCK);
        drive(A.y_scan_register, scan);
        compile_first_result(product(A, y));
        if (has_second_multiplier()) {
            y = registered(get(DSP_MULT1_USES_SCAN) ? scan : operand(B.y, y_bits()), B.y.clock);
            drive(B.y_register, y);
            drive(OUT::DSP_MULT1_RESULT,
                  add_register(product(B, y), new_word(m_result_bits), result_clock(), RESULT_CLEAR));
            scan = registered(y, DSP_SCAN_DELAY_CLOCK);
            drive(B.y_scan_register, scan);
        }
        scan.resize(SCAN_BITS);
        drive(OUT::DSP_SCAN_OUT, scan);
    }

private:
    int get(PARAM parameter) const { return static_cast<int>(m_mac.get_parameter(parameter)); }
    bool is_wide() const { return get(DSP_MODE) == enum_number(MAC_MODE::M27X27); }
    int y_bits() const { return is_wide() ? 27 : 19; }

    bool has_second_multiplier() const
    {
        bool is_used = get(DSP_RESULTB_WIDTH) > 0 || get(DSP_MULT1_USES_SCAN);
        const std::set<OUT> outputs{OUT::DSP_MULT1_RESULT, B.x_register,      B.y_register,
                                    B.z_register,          B.select_register, B.y_scan_register};
        for (const CDB_ATOM_OTERM* oterm : m_mac.oterms())
            is_used |= outputs.contains(oterm->get_port_type()) && oterm->has_fanout(CDB_TRAVERSE::LOCAL);
        return is_used && !is_wide();
    }

    bool is_connected(IN port, int bit) const
    {
        const CDB_ATOM_ITERM* iterm = m_mac.get_input_term_by_type(port, bit);
        return iterm && iterm->is_connected();
    }

    int result_clock() const
    {
        for (int bit = 0; bit < 4 && get(DSP_RESULT_CLOCK) < 0; ++bit)
            if (m_mac.get_source_of(IN::CLK, bit))
                return bit + 1;
        return std::max(get(DSP_RESULT_CLOCK), 0);
    }

    WORD bus(IN port, int bits) const
    {
        WORD word;
        for (int bit = 0; bit < bits; ++bit)
            word.push_back(m_terminals.input(port, bit));
        return word;
    }

    WORD operand(const OPERAND& operand, int bits) const
    {
        WORD word = bus(operand.port, get(operand.width) < 0 ? bits : get(operand.width));
        word.resize(bits);
        return word;
    }

    WORD scan_input() const
    {
        int width = get(DSP_SCANIN_WIDTH);
        if (width < 0)
            for (width = SCAN_BITS; width > 0 && !is_connected(IN::DSP_SCAN_IN, width - 1);)
                --width;
        WORD word = bus(IN::DSP_SCAN_IN, width);
        const SIM_SIGNAL filler = get(A.y_signed) && width > 0 ? word.back() : SIM_SIGNAL();
        word.resize(y_bits(), filler);
        return word;
    }

    WORD coefficient(const MULTIPLIER& multiplier, int bits)
    {
        std::vector<uint64_t> table;
        for (const char index : std::string("01234567"))
            table.push_back(m_mac.get_parameter(
                *enum_from_name<PARAM>(std::string("DSP_MULT") + multiplier.digit + "_COEF_" + index)));
        const WORD select = registered(bus(multiplier.select, 3), multiplier.select_clock);
        drive(multiplier.select_register, select);
        return add_logic(bits, {select}, [=](SIM_WIRES wires) { return table[value_of(select, wires)]; });
    }

    WORD product(const MULTIPLIER& multiplier, const WORD& y)
    {
        const int x_bits = is_wide() ? 27 : 18;
        const WORD x_register = registered(operand(multiplier.x, x_bits), multiplier.x.clock);
        drive(multiplier.x_register, x_register);
        const WORD x = get(multiplier.x_source) == 0 ? coefficient(multiplier, x_bits) : x_register;
        const WORD z = registered(operand(multiplier.z, y_bits() - 1), multiplier.z.clock);
        drive(multiplier.z_register, z);
        const int z_factor = get(multiplier.preadder) * (get(multiplier.subtract) ? -1 : 1);
        const bool x_signed = get(multiplier.x_signed);
        const bool y_signed = get(multiplier.y_signed);
        return add_logic(m_result_bits, {x, y, z}, [=](SIM_WIRES wires) {
            return value_of(x, wires, x_signed) *
                   (value_of(y, wires, y_signed) + z_factor * value_of(z, wires, y_signed));
        });
    }

    void compile_first_result(const WORD& product)
    {
        const WORD state = new_word(m_result_bits);
        const WORD chain = bus(IN::DSP_CASCADE_IN, m_result_bits);
        const SIM_SIGNAL negate = m_terminals.input(IN::DSP_NEGATE, 0);
        const SIM_SIGNAL subtract = m_terminals.input(IN::DSP_SUBTRACT, 0);
        const SIM_SIGNAL accumulate = m_terminals.input(IN::DSP_ACCUMULATE, 0);
        const SIM_SIGNAL restart = m_terminals.input(IN::DSP_LOAD_CONSTANT, 0);
        const WORD sum = add_logic(m_result_bits, {product, chain, state, {negate, subtract, accumulate, restart}},
                                   [=](SIM_WIRES wires) {
                                       return (negate(wires) ? -1 : 1) * value_of(product, wires) +
                                              (subtract(wires) ? -1 : 1) * value_of(chain, wires) +
                                              (accumulate(wires) && !restart(wires) ? value_of(state, wires) : 0);
                                   });
        const WORD result = add_register(sum, state, result_clock(), RESULT_CLEAR);
        drive(OUT::DSP_MULT0_RESULT, result);
        drive(OUT::DSP_CASCADE_OUT, result);
    }

    WORD registered(const WORD& data, PARAM clock)
    {
        return add_register(data, new_word(static_cast<int>(data.size())), get(clock), OPERAND_CLEAR);
    }

    WORD add_register(const WORD& data, const WORD& state, int clock, int clear_bit)
    {
        if (clock == 0)
            return data;
        const SIM_SIGNAL enable = m_terminals.input(IN::ENA, clock - 1);
        const SIM_SIGNAL keep = m_terminals.input(IN::CLRN, clear_bit);
        if (get(DSP_CLEAR_TYPE) == 0)
            for (const SIM_SIGNAL bit : state)
                m_circuit.gates.push_back(
                    {bit.wire, {keep}, [=](SIM_WIRES wires) { return bit(wires) && keep(wires); }});
        const SIM_SIGNAL edge = m_terminals.input(IN::CLK, is_connected(IN::CLK, clock - 1) ? clock - 1 : 0);
        m_circuit.processes.push_back(
            {edge, [=](SIM_WIRES wires, SIM_UPDATES& updates) {
                 for (size_t bit = 0; bit < state.size(); ++bit)
                     updates.emplace_back(state[bit].wire, keep(wires) && (enable(wires) ? data : state)[bit](wires));
             }});
        return state;
    }

    WORD add_logic(int bits, const std::vector<WORD>& operands, const std::function<uint64_t(SIM_WIRES)>& value)
    {
        WORD inputs;
        for (const WORD& word : operands)
            inputs.insert(inputs.end(), word.begin(), word.end());
        std::erase_if(inputs, [](const SIM_SIGNAL& input) { return input.wire == 0; });
        const auto shared = std::make_shared<std::function<uint64_t(SIM_WIRES)>>(value);
        const WORD word = new_word(bits);
        for (int bit = 0; bit < bits; ++bit)
            m_circuit.gates.push_back(
                {word[bit].wire, inputs, [=](SIM_WIRES wires) { return ((*shared)(wires) >> bit & 1) != 0; }});
        return word;
    }

    void drive(OUT port, const WORD& word)
    {
        for (const CDB_ATOM_OTERM* oterm : m_mac.oterms()) {
            const int bit = oterm->get_literal_index();
            // A register shows 0 above the bits that it holds.
            const SIM_SIGNAL value = bit < static_cast<int>(word.size()) ? word[bit] : SIM_SIGNAL();
            if (oterm->get_port_type() == port)
                m_circuit.gates.push_back({m_terminals.output(port, bit), {value}, value});
        }
    }

    WORD new_word(int bits)
    {
        WORD word;
        for (int bit = 0; bit < bits; ++bit) {
            word.push_back({static_cast<int>(m_circuit.power_up.size())});
            m_circuit.power_up.push_back(0);
        }
        return word;
    }

    const CDB_ATOM_NODE& m_mac;
    const SIM_TERMINALS& m_terminals;
    SIM_CIRCUIT& m_circuit;
    int m_result_bits = 0; ///< Low bits never depend on high ones, so those that nobody reads are left out.
};

} // namespace

void sim_compile_mac(const CDB_ATOM_NODE& mac, const SIM_TERMINALS& terminals, SIM_CIRCUIT& circuit)
{
    MAC_COMPILER(mac, terminals, circuit).compile();
}
