#pragma once

#include "platform/core/enums/mac_mode.h"
#include "platform/netlist/cdb_atom_node.h"

#include <optional>

/// The ports that make up one of the two multipliers of a MAC.
struct CUT_MULTIPLIER_PORTS {
    INPUT_PORT x;
    INPUT_PORT y;
    INPUT_PORT z;
    INPUT_PORT select;
    OUTPUT_PORT result;
    // Where the registers of the inputs can be read.
    OUTPUT_PORT x_register;
    OUTPUT_PORT y_register;
    OUTPUT_PORT z_register;
    OUTPUT_PORT select_register;
    OUTPUT_PORT y_scan_register;
};

inline constexpr CUT_MULTIPLIER_PORTS CUT_MULTIPLIERS[] = {
    {INPUT_PORT::DSP_MULT0_X, INPUT_PORT::DSP_MULT0_Y, INPUT_PORT::DSP_MULT0_Z, INPUT_PORT::DSP_MULT0_COEF_SELECT,
     OUTPUT_PORT::DSP_MULT0_RESULT, OUTPUT_PORT::DSP_AX_REGISTER, OUTPUT_PORT::DSP_AY_REGISTER,
     OUTPUT_PORT::DSP_AZ_REGISTER, OUTPUT_PORT::DSP_COEFSELA_REGISTER, OUTPUT_PORT::DSP_AY_SCAN_REGISTER},
    {INPUT_PORT::DSP_MULT1_X, INPUT_PORT::DB_DATA_BY, INPUT_PORT::DSP_MULT1_Z, INPUT_PORT::DSP_MULT1_COEF_SELECT,
     OUTPUT_PORT::DSP_MULT1_RESULT, OUTPUT_PORT::DSP_BX_REGISTER, OUTPUT_PORT::DSP_BY_REGISTER,
     OUTPUT_PORT::DSP_BZ_REGISTER, OUTPUT_PORT::DSP_COEFSELB_REGISTER, OUTPUT_PORT::DSP_BY_SCAN_REGISTER},
};

struct CUT_OPERAND_SOURCES {
    bool x_is_coefficient;
    bool y_is_preadder;
};

/// The configuration of a MAC atom, by port and by multiplier. cdb_atom_definition.cpp tells what it computes.
///
/// A register's clock is a number from 1, which stands for a clock and an enable; 0 means that there is no register.
/// Devices with one clock a block know the same number as the register's enable.
class CUT_MAC_UNIFIED_UTIL {
public:
    static constexpr int CLOCKS = 4;
    static constexpr int ENABLES = 3;
    static constexpr int SELECT_BITS = 3;
    static constexpr int NARROW_RESULT_BITS = 37;

    static MAC_MODE get_basic_mode(const CDB_ATOM_NODE* mac);
    static void set_basic_mode(CDB_ATOM_NODE* mac, MAC_MODE mode);
    static int get_num_of_mult_elements(const CDB_ATOM_NODE* mac);
    /// The share of a DSP block that it needs.
    static double get_usage_estimation(const CDB_ATOM_NODE* mac);

    /// The bits that the multiplier reads in the atom's mode; 0 for a port that is no operand there.
    static int get_input_port_natural_width(const CDB_ATOM_NODE* mac, INPUT_PORT port);
    /// The width that was set, or else that of the connections.
    static int get_input_port_width(const CDB_ATOM_NODE* mac, INPUT_PORT port);
    static void set_input_port_width(CDB_ATOM_NODE* mac, INPUT_PORT port, int width);
    static int get_output_port_width(const CDB_ATOM_NODE* mac, OUTPUT_PORT port);
    static void set_output_port_width(CDB_ATOM_NODE* mac, OUTPUT_PORT port, int width);
    static bool is_output_port_used(const CDB_ATOM_NODE* mac, OUTPUT_PORT port);
    /// The output at which the register of an input at a stage can be read: stage 0 is the register at the port, and
    /// stage 1 of a Y port its scan register. None where there is no such register.
    static std::optional<OUTPUT_PORT> get_observable_port_type(INPUT_PORT port, int stage);
    /// The bits of an input that its register holds, which its output shows; the others show 0.
    static int get_observable_width(const CDB_ATOM_NODE* mac, INPUT_PORT port, int stage);

    /// Z and the scan input have the sign of their Y.
    static bool is_signed_input_port(const CDB_ATOM_NODE* mac, INPUT_PORT port);
    static void set_signed_input_port(CDB_ATOM_NODE* mac, INPUT_PORT port, bool is_signed);

    /// Stage 1 of a Y port is the scan register behind it.
    static int get_input_port_clock(const CDB_ATOM_NODE* mac, INPUT_PORT port, int stage = 0);
    static void set_input_port_clock(CDB_ATOM_NODE* mac, INPUT_PORT port, int clock);
    /// The results share it.
    static int get_output_port_clock(const CDB_ATOM_NODE* mac);
    static void set_output_port_clock(CDB_ATOM_NODE* mac, int clock);
    static bool is_clock_in_use(const CDB_ATOM_NODE* mac, int clock);
    /// The inputs behind a clock number; null where there is none.
    static CDB_ATOM_ITERM* get_clock_iterm(const CDB_ATOM_NODE* mac, int clock);
    static CDB_ATOM_ITERM* get_enable_iterm(const CDB_ATOM_NODE* mac, int clock);
    static bool has_synchronous_clears(const CDB_ATOM_NODE* mac);
    /// Whether the first result adds CHAININ, and whether it adds its own last value: the adder and the accumulator
    /// that a block has only once.
    static bool can_have_chainout_adder(const CDB_ATOM_NODE* mac);
    static bool can_have_chainout_accum(const CDB_ATOM_NODE* mac);

    static CUT_OPERAND_SOURCES get_operand_sources(const CDB_ATOM_NODE* mac, int multiplier);
    static void set_operand_sources(CDB_ATOM_NODE* mac, int multiplier, CUT_OPERAND_SOURCES sources);
    static bool is_preadder_used(const CDB_ATOM_NODE* mac) { return get_operand_sources(mac, 0).y_is_preadder; }
    static bool is_coefficient_used(const CDB_ATOM_NODE* mac) { return get_operand_sources(mac, 0).x_is_coefficient; }
    static bool is_preadder_subtract(const CDB_ATOM_NODE* mac, int multiplier);
    static void set_preadder_subtract(CDB_ATOM_NODE* mac, int multiplier, bool subtracts);
    static ATOM_PARAMETER get_coefficient_parameter(int multiplier, int index);

    /// Whether one block can be wired to do what two single multipliers do, as far as their results, clears and scan
    /// link go. The order does not matter.
    static bool can_share_a_block(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);
};

/// Gives each register whose output is read an output terminal for every bit that it holds, now that the widths of
/// the inputs are final.
void cut_add_observable_oterms(CDB_ATOM_NODE* mac);

/// Whether two inputs see the same signal. A missing input is like an unconnected one.
bool iterms_are_identical(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);
/// Whether they are fed by two registers that always hold the same value.
bool iterms_are_from_different_but_equivalent_registers(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);
