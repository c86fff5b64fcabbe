#include "tests/support/simulator.h"

#include "platform/core/random.h"
#include "tests/support/sim_circuit.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// A loop that has not come to rest by then oscillates, and is left as it stands.
constexpr int MAX_ROUNDS = 100;

template <class MAP>
std::set<std::string> keys_of(const MAP& map)
{
    std::set<std::string> keys;
    for (const auto& entry : map)
        keys.insert(entry.first);
    return keys;
}

int wire_named(const std::map<std::string, int>& wires, const std::string& name)
{
    if (!wires.contains(name))
        throw std::invalid_argument(fmt::format("the simulated design has no \"{}\"", name));
    return wires.at(name);
}

/// Gives two simulators the same stimulus.
class COMPARISON {
public:
    COMPARISON(SIMULATOR& a, SIMULATOR& b, uint64_t seed)
        : m_a(a), m_b(b), m_outputs(a.outputs()), m_clocks(a.clocks()), m_random(seed)
    {
        m_clocks.insert(b.clocks().begin(), b.clocks().end());
        for (const std::string& input : a.inputs())
            if (!m_clocks.contains(input))
                m_bias[input] = 0.5;
    }

    /// The first output that differs, and when.
    std::optional<std::string> run_cycle(int cycle)
    {
        // Long calm stretches on a reset or enable let the state get far from power-up.
        constexpr int CYCLES_PER_BIAS = 25;
        static constexpr double BIASES[] = {0.04, 0.5, 0.5, 0.96};
        for (auto& [input, bias] : m_bias) {
            if (cycle % CYCLES_PER_BIAS == CYCLES_PER_BIAS - 1)
                bias = m_random.pick(BIASES);
            set(input, m_random.chance(bias));
        }
        if (auto difference = compare("before the clock"))
            return difference;

        for (const std::string& clock : m_clocks)
            set(clock, m_clocks.size() == 1 || m_random.chance(0.75));
        if (auto difference = compare("after the rising edge"))
            return difference;

        for (const std::string& clock : m_clocks)
            set(clock, false);
        return compare("after the falling edge");
    }

private:
    void set(const std::string& input, bool level)
    {
        m_a.set(input, level);
        m_b.set(input, level);
    }

    std::optional<std::string> compare(std::string_view moment)
    {
        for (const std::string& output : m_outputs)
            if (m_a.get(output) != m_b.get(output))
                return fmt::format("{}, {} is {:d} in the first design only", moment, output, m_a.get(output));
        return std::nullopt;
    }

    SIMULATOR& m_a;
    SIMULATOR& m_b;
    std::set<std::string> m_outputs;
    std::set<std::string> m_clocks;
    std::map<std::string, double> m_bias; ///< By data input, how often it is high.
    GEN_RANDOM m_random;
};

} // namespace

SIMULATOR::SIMULATOR(const CDB_ATOM_NETLIST& top)
    : m_circuit(std::make_shared<SIM_CIRCUIT>(top)),
      m_wires(m_circuit->power_up),
      m_is_stale(m_circuit->gates.size(), true)
{
    propagate();
    for (const SIM_PROCESS& process : m_circuit->processes)
        m_clock_levels.push_back(static_cast<char>(process.clock(m_wires.data())));
}

std::set<std::string> SIMULATOR::inputs() const
{
    return keys_of(m_circuit->inputs);
}

std::set<std::string> SIMULATOR::outputs() const
{
    return keys_of(m_circuit->outputs);
}

const std::set<std::string>& SIMULATOR::clocks() const
{
    return m_circuit->clocks;
}

void SIMULATOR::set(const std::string& input, bool level)
{
    write(wire_named(m_circuit->inputs, input), level);
    m_is_settled = false;
}

void SIMULATOR::set_bus(const std::string& name, int width, uint64_t value)
{
    for (int bit = 0; bit < width; ++bit)
        set(fmt::format("{}[{}]", name, bit), (value >> bit & 1) != 0);
}

void SIMULATOR::tick()
{
    for (const bool level : {true, false}) {
        settle();
        for (const std::string& clock : clocks())
            set(clock, level);
    }
    settle();
}

bool SIMULATOR::get(const std::string& name)
{
    settle();
    const auto output = m_circuit->outputs.find(name);
    if (output != m_circuit->outputs.end())
        return output->second(m_wires.data());
    return m_wires[wire_named(m_circuit->nets, name)] != 0;
}

uint64_t SIMULATOR::get_bus(const std::string& name, int width)
{
    uint64_t value = 0;
    for (int bit = 0; bit < width; ++bit)
        value |= uint64_t{get(fmt::format("{}[{}]", name, bit))} << bit;
    return value;
}

void SIMULATOR::settle()
{
    for (int round = 0; !m_is_settled && round < MAX_ROUNDS; ++round) {
        propagate();
        m_is_settled = !take_clock_edges();
    }
    m_is_settled = true;
}

void SIMULATOR::write(int wire, bool level)
{
    if (std::exchange(m_wires[wire], level) == static_cast<char>(level))
        return;
    char* is_stale = m_is_stale.data();
    for (const int gate : m_circuit->readers[wire])
        is_stale[gate] = true;
}

void SIMULATOR::propagate()
{
    if (m_is_stale.empty())
        return;
    char* const first = m_is_stale.data();
    char* const end = first + m_is_stale.size();
    const auto next_stale = [end](char* from) { return static_cast<char*>(std::memchr(from, true, end - from)); };

    for (int round = 0; round < MAX_ROUNDS && next_stale(first); ++round) {
        for (char* stale = next_stale(first); stale; stale = next_stale(stale + 1)) {
            *stale = false;
            const SIM_GATE& gate = m_circuit->gates[stale - first];
            write(gate.output, gate.value(m_wires.data()));
        }
    }
}

bool SIMULATOR::take_clock_edges()
{
    SIM_UPDATES updates;
    char* last_level = m_clock_levels.data();
    for (const SIM_PROCESS& process : m_circuit->processes) {
        const bool level = process.clock(m_wires.data());
        if (level && *last_level == 0)
            process.on_edge(m_wires.data(), updates);
        *last_level++ = static_cast<char>(level);
    }
    for (const auto& [wire, level] : updates)
        write(wire, level);
    return !updates.empty();
}

testing::AssertionResult same_behaviour(SIMULATOR a, SIMULATOR b, int cycles, uint64_t seed)
{
    if (a.inputs() != b.inputs() || a.outputs() != b.outputs())
        return testing::AssertionFailure() << "the designs have different ports";
    if (a.outputs().empty())
        return testing::AssertionFailure() << "the designs have no outputs to compare";

    COMPARISON comparison(a, b, seed);
    for (int cycle = 0; cycle < cycles; ++cycle)
        if (const std::optional<std::string> difference = comparison.run_cycle(cycle))
            return testing::AssertionFailure() << "in cycle " << cycle << ", " << *difference;
    return testing::AssertionSuccess();
}
