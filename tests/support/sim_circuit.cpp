#include "tests/support/sim_circuit.h"

#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "tests/support/sim_mac.h"

#include <stdexcept>
#include <unordered_map>

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using SIGNALS = std::vector<SIM_SIGNAL>;

uint64_t number_of(const SIGNALS& bits, SIM_WIRES wires)
{
    uint64_t number = 0;
    const SIM_SIGNAL* bit = bits.data();
    for (size_t index = 0, count = bits.size(); index < count; ++index)
        number |= uint64_t{bit[index](wires)} << index;
    return number;
}

/// The only input that can move the output, if there is just one. A clock passes such cells.
const CDB_ATOM_OTERM* clock_source_behind(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_DEFINITION& kind = CDB_ATOM_DEFINITION::of(atom.get_type());
    if (kind.passes_clock || atom.get_parameter(ATOM_PARAMETER::BYPASS) != 0)
        return atom.get_source_of(kind.inputs.front().port);
    const CDB_ATOM_OTERM* only = nullptr;
    for (const CDB_ATOM_ITERM* iterm : atom.iterms())
        if (iterm->get_source() && std::exchange(only, iterm->get_source()))
            return nullptr;
    return only;
}

class COMPILER {
public:
    COMPILER(const CDB_ATOM_NETLIST& top, SIM_CIRCUIT& circuit) : m_circuit(circuit)
    {
        for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::FLATTEN)) {
            m_atom = atom;
            compile_atom();
            note_clocks();
        }
    }

private:
    void compile_atom()
    {
        switch (m_atom->get_type()) {
        case ATOM_TYPE::PIN: return compile_port();
        case ATOM_TYPE::LCELL_COMB: return compile_lcell();
        case ATOM_TYPE::LOGIC_MODULE: return compile_logic_module();
        case ATOM_TYPE::FF: return compile_register();
        case ATOM_TYPE::LUTRAM: return compile_lutram();
        case ATOM_TYPE::RAM: return compile_ram();
        case ATOM_TYPE::MAC: return compile_mac();
        case ATOM_TYPE::DSP_PRIME: return compile_prime_multiplier();
        case ATOM_TYPE::CLOCK_GATE: return compile_clock_gate();
        case ATOM_TYPE::PERIPHERY_BLOCK: return compile_periphery_block();
        default: return add_buffer(out(kind().outputs.front().port), in(kind().inputs.front().port));
        }
    }

    void compile_port()
    {
        if (m_atom->is_output_port())
            m_circuit.outputs[m_atom->get_string_hpath()] = in(IN::D);
        else
            m_circuit.inputs[m_atom->get_string_hpath()] = out(OUT::PORT_OUT);
    }

    void compile_lcell()
    {
        const CDB_ATOM_OTERM* data = m_atom->get_source_of(IN::DATAA);
        if (m_atom->test_bit(ATOM_BIT::VIRTUAL_IO) && data && data->get_my_node()->is_port())
            return add_buffer(out(OUT::COMBOUT), in(IN::DATAA));

        const bool is_extended = is_connected(IN::DATAG) || is_connected(IN::DATAH);
        const SIGNALS first = ins({IN::DATAA, IN::DATAB, IN::DATAC, IN::DATAD, IN::DATAE});
        const SIM_SIGNAL low = add_half(first, 0);
        const SIM_SIGNAL high =
            add_half(is_extended ? ins({IN::DATAA, IN::DATAB, IN::DATAF, IN::DATAG, IN::DATAE}) : first, 1);
        add_choice(out(OUT::COMBOUT), in(is_extended ? IN::DATAH : IN::DATAF), low, high);
        if (m_atom->oterms().size() == 1 && m_atom->get_output_term_by_type(OUT::COMBOUT))
            return;
        add_buffer(out(OUT::SHAREOUT), high);
        add_adder({low, is_connected(IN::SHAREIN) ? in(IN::SHAREIN) : high, in(IN::CIN)}, OUT::COUT);
    }

    void compile_logic_module()
    {
        const SIM_SIGNAL low = add_half(ins({IN::LM_A, IN::LM_B, IN::LM_C0, IN::LM_D0, IN::LM_E}), 0);
        const SIM_SIGNAL high = add_half(ins({IN::LM_A, IN::LM_B, IN::LM_C1, IN::LM_D1, IN::LM_F}), 1);
        const SIM_SIGNAL joined = add_half(ins({IN::LM_A, IN::LM_B, IN::LM_C1, IN::LM_D1, IN::LM_E}), 1);
        add_buffer(out(OUT::LM_OUT0), low);
        add_buffer(out(OUT::LM_OUT1), high);
        add_choice(out(OUT::COMBOUT), in(IN::LM_F), low, joined);
        add_adder({low, high, in(IN::LM_CIN)}, OUT::LM_COUT);
    }

    SIM_SIGNAL add_half(const SIGNALS& variables, int half)
    {
        const auto table = static_cast<uint32_t>(m_atom->get_lutmask() >> 32 * half);
        return add_gate(new_wire(), variables, [variables, table](SIM_WIRES wires) {
            return (table >> (31 - number_of(variables, wires)) & 1) != 0;
        });
    }

    void add_adder(const SIGNALS& addends, OUT carry)
    {
        const auto total = [addends](SIM_WIRES wires) {
            return addends[0](wires) + addends[1](wires) + addends[2](wires);
        };
        add_gate(out(OUT::SUMOUT), addends, [total](SIM_WIRES wires) { return total(wires) % 2 == 1; });
        add_gate(out(carry), addends, [total](SIM_WIRES wires) { return total(wires) > 1; });
    }

    void compile_register()
    {
        const SIM_SIGNAL state{new_wire(m_atom->get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH) != 0)};
        const SIM_SIGNAL data = in(IN::D);
        const SIM_SIGNAL enable = in(IN::ENA);
        const SIM_SIGNAL clear = in(IN::SCLR);
        const SIM_SIGNAL not_reset = in(IN::CLRN);
        const auto next = [=](SIM_WIRES wires) { return !clear(wires) && (enable(wires) ? data : state)(wires); };

        add_gate(state.wire, {not_reset}, [=](SIM_WIRES wires) { return state(wires) && not_reset(wires); });
        add_process(in(IN::CLK), [=](SIM_WIRES wires, SIM_UPDATES& updates) {
            updates.emplace_back(state.wire, next(wires) && not_reset(wires));
        });
        if (m_atom->get_parameter(ATOM_PARAMETER::BYPASS) != 0)
            add_gate(out(OUT::Q), {data, enable, clear, state}, next);
        else
            add_buffer(out(OUT::Q), state);
    }

    /// The wire of word 0; the others follow it.
    int add_memory(int address_bits)
    {
        const std::string_view digits = m_atom->get_metadata(CDB_CONTENTS_KEY);
        const int first = static_cast<int>(m_circuit.power_up.size());
        for (size_t word = 0; word < size_t{1} << address_bits; ++word) {
            const char digit = word / 4 < digits.size() ? digits[digits.size() - 1 - word / 4] : '0';
            new_wire((std::stoi(std::string(1, digit), nullptr, 16) >> word % 4 & 1) != 0);
        }
        return first;
    }

    void compile_lutram()
    {
        const SIGNALS read_address = bus(IN::RAM_READ_ADDRESS);
        const int words = add_memory(static_cast<int>(read_address.size()));
        SIGNALS watched = read_address;
        for (int word = 0; word < 1 << read_address.size(); ++word)
            watched.push_back({words + word});
        add_gate(out(OUT::RAM_DATA_OUT), watched,
                 [=](SIM_WIRES wires) { return wires[words + number_of(read_address, wires)] != 0; });

        const SIM_SIGNAL clock = in(IN::LUTRAM_WRITE_CLOCK);
        SIGNALS write_address;
        for (const SIM_SIGNAL bit : bus(IN::RAM_WRITE_ADDRESS)) {
            const SIM_SIGNAL last{new_wire()};
            write_address.push_back(add_choice(new_wire(), in(IN::RAM_ADDRESS_STALL), last, bit));
            add_flop(clock, write_address.back(), last.wire);
        }
        add_write_port(clock, words, write_address, ins({IN::LUTRAM_WRITE_ENABLE, IN::LUTRAM_BYTE_ENABLE}));
    }

    void compile_ram()
    {
        const auto width = static_cast<int>(m_atom->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH));
        const int words = add_memory(width);
        SIGNALS read_address = bus(IN::RAM_READ_ADDRESS);
        SIGNALS write_address = bus(IN::RAM_WRITE_ADDRESS);
        read_address.resize(width);
        write_address.resize(width);
        add_write_port(in(IN::CLK), words, write_address, ins({IN::LUTRAM_WRITE_ENABLE, IN::RAM_CLOCK_ENABLE_0}));

        const bool is_registered = m_atom->get_parameter(ATOM_PARAMETER::RAM_OUTPUT_REGISTER) != 0;
        const SIM_SIGNAL data{is_registered ? new_wire() : out(OUT::RAM_DATA_OUT)};
        if (is_registered)
            add_process(in(IN::CLK), [data, output = out(OUT::RAM_DATA_OUT)](SIM_WIRES wires, SIM_UPDATES& updates) {
                updates.emplace_back(output, data(wires));
            });
        const SIM_SIGNAL clear = in(IN::ASYNC_CLEAR_0);
        const SIGNALS enables = ins({IN::RAM_READ_ENABLE, IN::RAM_CLOCK_ENABLE_1});
        add_gate(data.wire, {clear}, [=](SIM_WIRES wires) { return data(wires) && !clear(wires); });
        add_process(in(IN::CLK), [=](SIM_WIRES wires, SIM_UPDATES& updates) {
            if (enables[0](wires) && enables[1](wires) && !clear(wires))
                updates.emplace_back(data.wire, wires[words + number_of(read_address, wires)]);
        });
    }

    void add_write_port(SIM_SIGNAL clock, int words, const SIGNALS& address, const SIGNALS& enables)
    {
        add_process(clock, [=, data = in(IN::PORTADATAIN)](SIM_WIRES wires, SIM_UPDATES& updates) {
            if (enables[0](wires) && enables[1](wires))
                updates.emplace_back(words + number_of(address, wires), data(wires));
        });
    }

    void compile_mac()
    {
        const SIM_TERMINALS terminals{[this](IN port, int bit) { return in(port, bit); },
                                      [this](OUT port, int bit) { return out(port, bit); }};
        sim_compile_mac(*m_atom, terminals, m_circuit);
    }

    void compile_prime_multiplier()
    {
        std::vector<int> result;
        for (int bit = 0; bit < kind().find_output_port(OUT::DSP_MULT0_RESULT)->width; ++bit)
            result.push_back(out(OUT::DSP_MULT0_RESULT, bit));
        add_process(in(IN::CLK), [result, x = bus(IN::DSP_MULT0_X), y = bus(IN::DSP_MULT0_Y),
                                  enable = in(IN::ENA)](SIM_WIRES wires, SIM_UPDATES& updates) {
            const uint64_t product = number_of(x, wires) * number_of(y, wires);
            for (size_t bit = 0; enable(wires) && bit < result.size(); ++bit)
                updates.emplace_back(result[bit], product >> bit & 1);
        });
    }

    void compile_clock_gate()
    {
        const SIM_SIGNAL clock = in(IN::CLK);
        const SIM_SIGNAL enable = in(IN::ENA);
        const SIM_SIGNAL latch{new_wire()};
        add_gate(latch.wire, {clock, enable}, [=](SIM_WIRES wires) { return (clock(wires) ? latch : enable)(wires); });
        add_choice(out(OUT::CLOCK_GATE_OUT), clock, latch, SIM_SIGNAL());
    }

    void compile_periphery_block()
    {
        const SIGNALS data = bus(IN::D);
        for (int bit = 0; bit < std::ssize(data); ++bit)
            add_flop(in(IN::CLK), data[bit], out(OUT::Q, bit));
    }

    void note_clocks()
    {
        for (const CDB_ATOM_ITERM* iterm : m_atom->iterms()) {
            const CDB_INPUT_DEFINITION* port = kind().find_input_port(iterm->get_port_type());
            if (!port)
                throw std::logic_error(m_atom->get_string_hpath() + " has an input that its kind lacks");
            const CDB_ATOM_OTERM* source = port->role == CDB_PORT_ROLE::CLOCK ? iterm->get_source() : nullptr;
            for (; source && m_traced.insert(source).second; source = clock_source_behind(*source->get_my_node()))
                if (source->get_my_node()->is_port())
                    m_circuit.clocks.insert(source->get_my_node()->get_string_hpath());
        }
    }

    // The terminals of the current atom

    const CDB_ATOM_DEFINITION& kind() const { return CDB_ATOM_DEFINITION::of(m_atom->get_type()); }

    bool is_connected(IN port) const
    {
        const CDB_ATOM_ITERM* iterm = m_atom->get_input_term_by_type(port);
        return iterm && iterm->is_connected();
    }

    SIM_SIGNAL in(IN port, int index = 0)
    {
        const CDB_ATOM_ITERM* iterm = m_atom->get_input_term_by_type(port, index);
        if (!iterm)
            return {0, kind().find_input_port(port)->floats_high};
        const CDB_SIGNAL signal = iterm->get_signal();
        return signal.source ? SIM_SIGNAL{wire_of(signal.source), signal.inverted} : SIM_SIGNAL{0, signal.constant};
    }

    SIGNALS ins(std::initializer_list<IN> ports)
    {
        SIGNALS signals;
        for (const IN port : ports)
            signals.push_back(in(port));
        return signals;
    }

    /// Empty if the kind has no such port.
    SIGNALS bus(IN port)
    {
        SIGNALS signals;
        const CDB_INPUT_DEFINITION* definition = kind().find_input_port(port);
        for (int index = 0; definition && index < definition->width; ++index)
            signals.push_back(in(port, index));
        return signals;
    }

    int out(OUT port, int index = 0)
    {
        const CDB_ATOM_OTERM* oterm = m_atom->get_output_term_by_type(port, index);
        return oterm ? wire_of(oterm) : new_wire();
    }

    // Wires and gates

    int wire_of(const CDB_ATOM_OTERM* oterm)
    {
        int& wire = m_wires[oterm];
        if (wire == 0)
            m_circuit.nets[oterm->get_string_hpath()] = wire = new_wire();
        return wire;
    }

    int new_wire(bool level = false)
    {
        m_circuit.power_up.push_back(static_cast<char>(level));
        return static_cast<int>(m_circuit.power_up.size()) - 1;
    }

    SIM_SIGNAL add_gate(int output, SIGNALS inputs, std::function<bool(SIM_WIRES)> value)
    {
        m_circuit.gates.push_back({output, std::move(inputs), std::move(value)});
        return {output};
    }

    void add_buffer(int output, SIM_SIGNAL input) { add_gate(output, {input}, input); }

    SIM_SIGNAL add_choice(int output, SIM_SIGNAL select, SIM_SIGNAL high, SIM_SIGNAL low)
    {
        return add_gate(output, {select, high, low},
                        [=](SIM_WIRES wires) { return (select(wires) ? high : low)(wires); });
    }

    void add_process(SIM_SIGNAL clock, std::function<void(SIM_WIRES, SIM_UPDATES&)> on_edge)
    {
        m_circuit.processes.push_back({clock, std::move(on_edge)});
    }

    void add_flop(SIM_SIGNAL clock, SIM_SIGNAL data, int output)
    {
        add_process(clock, [=](SIM_WIRES wires, SIM_UPDATES& updates) { updates.emplace_back(output, data(wires)); });
    }

    SIM_CIRCUIT& m_circuit;
    const CDB_ATOM_NODE* m_atom = nullptr;
    std::unordered_map<const CDB_ATOM_OTERM*, int> m_wires;
    std::set<const CDB_ATOM_OTERM*> m_traced;
};

/// In this order no gate sees a glitch, which an asynchronous clear would keep.
std::vector<SIM_GATE> feeders_first(std::vector<SIM_GATE> gates, size_t wire_count)
{
    std::vector<SIM_GATE*> waiting(wire_count); // By the wire that they drive.
    for (SIM_GATE& gate : gates)
        waiting[gate.output] = &gate;

    std::vector<SIM_GATE> ordered;
    std::vector<std::pair<SIM_GATE*, size_t>> path;
    const auto enter = [&](int wire) {
        if (SIM_GATE* gate = std::exchange(waiting[wire], nullptr))
            path.emplace_back(gate, 0);
    };
    for (const SIM_GATE& start : gates) {
        for (enter(start.output); !path.empty();) {
            auto& [gate, next_input] = path.back();
            if (next_input < gate->inputs.size()) {
                enter(gate->inputs[next_input++].wire);
                continue;
            }
            ordered.push_back(std::move(*gate));
            path.pop_back();
        }
    }
    return ordered;
}

} // namespace

SIM_CIRCUIT::SIM_CIRCUIT(const CDB_ATOM_NETLIST& top)
{
    const COMPILER compiled(top, *this);
    gates = feeders_first(std::move(gates), power_up.size());
    readers.resize(power_up.size());
    for (int gate = 0; gate < std::ssize(gates); ++gate)
        for (const SIM_SIGNAL& input : gates[gate].inputs)
            readers[input.wire].push_back(gate);
}
