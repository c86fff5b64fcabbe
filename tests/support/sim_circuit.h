#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;

// A design in the form that SIMULATOR runs. It is built from the kind tables' descriptions, and on purpose shares no
// code with the BLIF writer or the mask utilities.

/// The level of each net and of each stored bit. Wire 0 is always low.
using SIM_WIRES = const char*;
using SIM_UPDATES = std::vector<std::pair<int, bool>>;

struct SIM_SIGNAL {
    int wire = 0;
    bool inverted = false;

    bool operator()(SIM_WIRES wires) const { return (wires[wire] != 0) != inverted; }
};

/// Keeps `output` at `value`, which is looked at again whenever one of `inputs` changes.
struct SIM_GATE {
    int output;
    std::vector<SIM_SIGNAL> inputs;
    std::function<bool(SIM_WIRES)> value;
};

/// What happens at a rising edge. The updates of all processes are made together.
struct SIM_PROCESS {
    SIM_SIGNAL clock;
    std::function<void(SIM_WIRES, SIM_UPDATES&)> on_edge;
};

struct SIM_CIRCUIT {
    explicit SIM_CIRCUIT(const CDB_ATOM_NETLIST& top);

    std::vector<char> power_up{0};
    std::vector<SIM_GATE> gates; ///< Each after those that feed it, loops apart.
    std::vector<SIM_PROCESS> processes;
    std::vector<std::vector<int>> readers; ///< By wire, the gates that it feeds.

    std::map<std::string, int> inputs;
    std::map<std::string, SIM_SIGNAL> outputs;
    std::map<std::string, int> nets;
    std::set<std::string> clocks;
};
