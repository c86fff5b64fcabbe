#pragma once

#include "platform/netlist/blif_reader.h"

#include <optional>

// Lookups by full name ("u|q"), through all partitions. They throw when there is no such thing, which fails the test.

/// The cell or input port of that name, or else the output port.
CDB_ATOM_NODE* find_atom(const CDB_ATOM_NETLIST& top, std::string_view name);
CDB_ATOM_NODE* find_output_port(const CDB_ATOM_NETLIST& top, std::string_view name);
/// The output that bears that name: the driver of the net.
CDB_ATOM_OTERM* find_oterm(const CDB_ATOM_NETLIST& top, std::string_view name);
CDB_ATOM_ITERM* find_iterm(const CDB_ATOM_NETLIST& top, std::string_view atom, INPUT_PORT port, int index = 0);

/// BLIF text with its last `.end`, which the tests may leave out.
std::string with_end(std::string_view blif);

/// A small design with names of its own, from BLIF text in which the first `.model` and the last `.end` may be left
/// out. It is on no chip.
///
///     TEST_NETLIST design(".inputs clk a\n .outputs q\n .subckt dff D=a CLK=clk !ENA=q Q=q");
class TEST_NETLIST {
public:
    explicit TEST_NETLIST(std::string_view blif, const std::set<std::string>& partitions = {});

    CDB_ATOM_NETLIST& top() const { return *m_design.top; }
    HDB_INSTANCE_NAME* name(std::string_view path) { return m_root.intern(path); }

    CDB_ATOM_NODE* atom(std::string_view name) const { return find_atom(top(), name); }
    CDB_ATOM_NODE* output_port(std::string_view name) const { return find_output_port(top(), name); }
    CDB_ATOM_OTERM* oterm(std::string_view name) const { return find_oterm(top(), name); }
    CDB_ATOM_ITERM* iterm(std::string_view atom, INPUT_PORT port, int index = 0) const
    {
        return find_iterm(top(), atom, port, index);
    }

private:
    HDB_INSTANCE_NAME m_root;
    BLIF_DESIGN m_design;
};

/// The shape of a generated circuit.
struct RANDOM_CIRCUIT {
    int inputs = 6;
    int outputs = 6;
    int luts = 40;
    int registers = 12;
    uint64_t seed = 1;
};

/// BLIF with the ports clk, i0.. and o0.., LUTs n0.. of up to six inputs, and registers r0... Every LUT depends on all
/// its inputs.
std::string random_blif(const RANDOM_CIRCUIT& shape);

/// The benchmark circuit of that name ("b13"), if the benchmarks lie beside the repository in ../shared/circuits.
std::optional<FIO_PATH> find_benchmark(std::string_view name);
