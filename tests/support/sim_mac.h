#pragma once

#include "platform/core/enums/input_port.h"
#include "platform/core/enums/output_port.h"
#include "tests/support/sim_circuit.h"

class CDB_ATOM_NODE;

/// How the terminals of one atom are found among the wires of a circuit.
struct SIM_TERMINALS {
    std::function<SIM_SIGNAL(INPUT_PORT, int bit)> input;
    std::function<int(OUTPUT_PORT, int bit)> output;
};

/// Adds what a MAC computes. It reads the atom's parameters itself, and not through the fitter's MAC utility.
void sim_compile_mac(const CDB_ATOM_NODE& mac, const SIM_TERMINALS& terminals, SIM_CIRCUIT& circuit);
