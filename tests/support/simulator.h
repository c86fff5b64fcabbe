#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
struct SIM_CIRCUIT;

/// Runs a design from power-up, with all inputs low. It holds its own copy of the logic, so the netlist may be edited
/// or destroyed afterwards:
///
///     const SIMULATOR before(top);
///     edit(top);
///     EXPECT_TRUE(same_behaviour(before, top));
///
/// An unknown name throws, which fails the test.
class SIMULATOR {
public:
    // Implicit, so that a netlist can be passed to same_behaviour.
    SIMULATOR(const CDB_ATOM_NETLIST& top);

    std::set<std::string> inputs() const;
    std::set<std::string> outputs() const;
    /// The inputs that reach a clock pin through nothing but buffers, gates and one-input cells.
    const std::set<std::string>& clocks() const;

    /// Inputs that are set together change together, when the design is next clocked or read.
    void set(const std::string& input, bool level);
    /// Sets `name[0]` to `name[width - 1]`.
    void set_bus(const std::string& name, int width, uint64_t value);
    /// One rising and one falling edge of every clock.
    void tick();

    /// An output port, or else any net.
    bool get(const std::string& name);
    uint64_t get_bus(const std::string& name, int width);
    /// Lets the inputs that were set take effect, with all the clock edges that follow from them.
    void settle();

private:
    void write(int wire, bool level);
    void propagate();
    bool take_clock_edges();

    std::shared_ptr<const SIM_CIRCUIT> m_circuit;
    std::vector<char> m_wires;
    std::vector<char> m_is_stale;     ///< By gate.
    std::vector<char> m_clock_levels; ///< By process.
    bool m_is_settled = false;
};

/// Whether two designs have the same ports and, from their present state and under the same random inputs, the same
/// outputs after every change of data and every clock edge. Several clocks tick independently.
testing::AssertionResult same_behaviour(SIMULATOR a, SIMULATOR b, int cycles = 300, uint64_t seed = 1);
