#include "platform/netlist/cdb_atom_definition.h"

#include "platform/core/enums/atom_mode.h"
#include "platform/core/enums/mac_mode.h"
#include "platform/core/internal_error.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

using IN = INPUT_PORT;
using OUT = OUTPUT_PORT;
using PARAM = ATOM_PARAMETER;
using enum CDB_PORT_ROLE;

constexpr CDB_INPUT_DEFINITION input(IN port, std::string_view name, CDB_PORT_ROLE role, int width = 1)
{
    return {port, name, width, role, false, false};
}
constexpr CDB_INPUT_DEFINITION high_input(IN port, std::string_view name, CDB_PORT_ROLE role, int width = 1)
{
    return {port, name, width, role, true, false};
}
constexpr CDB_INPUT_DEFINITION link_input(IN port, std::string_view name, CDB_PORT_ROLE role, int width = 1)
{
    return {port, name, width, role, false, true};
}
constexpr CDB_OUTPUT_DEFINITION output(OUT port, std::string_view name, int width = 1)
{
    return {port, name, width, false};
}
constexpr CDB_OUTPUT_DEFINITION link_output(OUT port, std::string_view name, int width = 1)
{
    return {port, name, width, true};
}
constexpr CDB_PARAMETER_DEFINITION flag(PARAM parameter)
{
    return {parameter, 0, 0, 1};
}
constexpr CDB_PARAMETER_DEFINITION number(PARAM parameter)
{
    return {parameter, 0, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
}
constexpr CDB_PARAMETER_DEFINITION coefficient(PARAM parameter)
{
    return {parameter, 0, -(1 << 26), (1 << 27) - 1};
}
constexpr CDB_PARAMETER_DEFINITION port_width(PARAM parameter, int pins)
{
    return {parameter, -1, -1, pins};
}
constexpr CDB_PARAMETER_DEFINITION clock_number(PARAM parameter)
{
    return {parameter, 0, 0, 4};
}

// Every kind has these.
constexpr CDB_PARAMETER_DEFINITION l_common_parameters[] = {number(PARAM::TAINT_ID), flag(PARAM::TIMING_DONT_TOUCH)};
constexpr ATOM_BIT l_common_bits[] = {ATOM_BIT::FLAGGED_FOR_REMOVAL};
// A virtual I/O cell stands for a port that a partition or a test bench has and the device has not.
constexpr ATOM_BIT l_lcell_bits[] = {ATOM_BIT::VIRTUAL_IO, ATOM_BIT::EXTENDED_LUT};
constexpr ATOM_BIT l_ff_bits[] = {ATOM_BIT::DEDICATED_TRANSFER_REGISTER, ATOM_BIT::EXEMPT_FROM_USER_LOCK};
constexpr ATOM_BIT l_pin_bits[] = {ATOM_BIT::OUTPUT_PORT, ATOM_BIT::VIRTUAL_IO};
constexpr ATOM_BIT l_boundary_bits[] = {ATOM_BIT::OUTPUT_PORT};

// Logic cell. LOW and HIGH are the halves of its mask, each a function of five inputs.
//   Plain       COMBOUT = DATAF ? LOW(A, B, C, D, E) : HIGH(A, B, C, D, E), which is the whole mask over A to F.
//   Extended    COMBOUT = DATAH ? LOW(A, B, C, D, E) : HIGH(A, B, F, G, E). DATAG or DATAH is in use.
//   Arithmetic  {COUT, SUMOUT} = LOW(A..E) + (SHAREIN if it is connected, else HIGH(A..E)) + CIN, and
//               SHAREOUT = HIGH(A..E). A cell has one pin to the fabric, for COMBOUT or for SUMOUT.
constexpr CDB_INPUT_DEFINITION l_lcell_inputs[] = {
    high_input(IN::DATAA, "DATAA", COMBINATIONAL), high_input(IN::DATAB, "DATAB", COMBINATIONAL),
    high_input(IN::DATAC, "DATAC", COMBINATIONAL), high_input(IN::DATAD, "DATAD", COMBINATIONAL),
    high_input(IN::DATAE, "DATAE", COMBINATIONAL), high_input(IN::DATAF, "DATAF", COMBINATIONAL),
    high_input(IN::DATAG, "DATAG", COMBINATIONAL), high_input(IN::DATAH, "DATAH", COMBINATIONAL),
    link_input(IN::CIN, "CIN", COMBINATIONAL),     link_input(IN::SHAREIN, "SHAREIN", COMBINATIONAL),
};
constexpr CDB_OUTPUT_DEFINITION l_lcell_outputs[] = {
    output(OUT::COMBOUT, "COMBOUT"),
    output(OUT::SUMOUT, "SUMOUT"),
    link_output(OUT::COUT, "COUT"),
    link_output(OUT::SHAREOUT, "SHAREOUT"),
};
constexpr CDB_PARAMETER_DEFINITION l_lut_parameters[] = {number(PARAM::LUT_MASK)};

// Logic module: both LUTs of an element, with the element's own pins.
//   OUT0 = LOW(A, B, C0, D0, E) and OUT1 = HIGH(A, B, C1, D1, F).
//   COMBOUT = F ? LOW(A, B, C0, D0, E) : HIGH(A, B, C1, D1, E): a six-input LUT when C0 is C1 and D0 is D1.
//   {COUT, SUMOUT} = OUT0 + OUT1 + CIN.
// OUT0, COMBOUT and SUMOUT leave by the pin of the first LUT place, so only one of them can be used.
constexpr CDB_INPUT_DEFINITION l_module_inputs[] = {
    high_input(IN::LM_A, "A", COMBINATIONAL),     high_input(IN::LM_B, "B", COMBINATIONAL),
    high_input(IN::LM_C0, "C0", COMBINATIONAL),   high_input(IN::LM_D0, "D0", COMBINATIONAL),
    high_input(IN::LM_E, "E", COMBINATIONAL),     high_input(IN::LM_C1, "C1", COMBINATIONAL),
    high_input(IN::LM_D1, "D1", COMBINATIONAL),   high_input(IN::LM_F, "F", COMBINATIONAL),
    link_input(IN::LM_CIN, "CIN", COMBINATIONAL),
};
constexpr CDB_OUTPUT_DEFINITION l_module_outputs[] = {
    output(OUT::COMBOUT, "COMBOUT"), output(OUT::LM_OUT0, "OUT0"),      output(OUT::LM_OUT1, "OUT1"),
    output(OUT::SUMOUT, "SUMOUT"),   link_output(OUT::LM_COUT, "COUT"),
};

// Register. NEXT = SCLR ? 0 : ENA ? D : state, taken at the rising edge of CLK; the state is 0 while CLRN is low.
// Q is the state, or NEXT when BYPASS is set: a bypassed register with only D is a wire.
constexpr CDB_INPUT_DEFINITION l_ff_inputs[] = {
    input(IN::D, "D", CAPTURED),
    input(IN::CLK, "CLK", CLOCK),
    high_input(IN::ENA, "ENA", CONTROL),
    input(IN::SCLR, "SCLR", CONTROL),
    high_input(IN::CLRN, "CLRN", ASYNC_CLEAR),
};
constexpr CDB_OUTPUT_DEFINITION l_ff_outputs[] = {output(OUT::Q, "Q")};
constexpr CDB_PARAMETER_DEFINITION l_ff_parameters[] = {
    flag(PARAM::BYPASS),
    {PARAM::PHYS_IMPL, enum_number(ATOM_MODE::ALE_FF), enum_number(ATOM_MODE::ALE_FF),
     enum_number(ATOM_MODE::DEV_PHYS_IMPL_HIPI)},
    {PARAM::PULSE_WIDTH, 0, 0, 4},
    number(PARAM::TIME_BORROW),
    flag(PARAM::POWERS_UP_HIGH),
};

// LUTRAM: 32 words of one bit. DATAOUT is the word at RADDR, without a clock. At the rising edge of CLK, PORTADATAIN is
// written when WE and BYTEENA are high: at WADDR, or while STALL is high at the address of the edge before.
// The LUTRAMs of a LAB share the write side but for PORTADATAIN.
constexpr CDB_INPUT_DEFINITION l_lutram_inputs[] = {
    input(IN::RAM_READ_ADDRESS, "RADDR", COMBINATIONAL, 5), input(IN::PORTADATAIN, "PORTADATAIN", CAPTURED),
    input(IN::RAM_WRITE_ADDRESS, "WADDR", CAPTURED, 5),     input(IN::LUTRAM_WRITE_CLOCK, "CLK", CLOCK),
    high_input(IN::LUTRAM_WRITE_ENABLE, "WE", CONTROL),     high_input(IN::LUTRAM_BYTE_ENABLE, "BYTEENA", CONTROL),
    input(IN::RAM_ADDRESS_STALL, "STALL", CONTROL),
};
constexpr CDB_OUTPUT_DEFINITION l_memory_outputs[] = {output(OUT::RAM_DATA_OUT, "DATAOUT")};
constexpr CDB_PARAMETER_DEFINITION l_lutram_parameters[] = {{PARAM::RAM_FIRST_BIT, 0, 0, 0xFFFF}};

// RAM slice: words of one bit. At the rising edge of CLK, DATAOUT takes the old word at RADDR when RE and ENA1 are
// high, and PORTADATAIN is written at WADDR when WE and ENA0 are high. DATAOUT is 0 while ACLR is high.
// With RAM_OUTPUT_REGISTER, all of that passes a further plain register on CLK before it is DATAOUT.
// The slices of a block share every input but PORTADATAIN.
constexpr CDB_INPUT_DEFINITION l_ram_inputs[] = {
    input(IN::PORTADATAIN, "PORTADATAIN", CAPTURED),     input(IN::RAM_WRITE_ADDRESS, "WADDR", CAPTURED, 14),
    input(IN::RAM_READ_ADDRESS, "RADDR", CAPTURED, 14),  input(IN::CLK, "CLK", CLOCK),
    input(IN::LUTRAM_WRITE_ENABLE, "WE", CONTROL),       high_input(IN::RAM_READ_ENABLE, "RE", CONTROL),
    high_input(IN::RAM_CLOCK_ENABLE_0, "ENA0", CONTROL), high_input(IN::RAM_CLOCK_ENABLE_1, "ENA1", CONTROL),
    input(IN::ASYNC_CLEAR_0, "ACLR", ASYNC_CLEAR),
};
constexpr CDB_PARAMETER_DEFINITION l_ram_parameters[] = {
    {PARAM::RAM_FIRST_BIT, 0, 0, 0xFFFF},
    {PARAM::RAM_ADDRESS_WIDTH, 9, 1, 14},
    flag(PARAM::RAM_OUTPUT_REGISTER),
};

// DSP block. It has one multiplier of 27 by 27 bits in mode M27X27, and two of 18 by 19 bits in any other.
// - A multiplier gives X * Y, or X * (Y +- Z) with its pre-adder. X may be the coefficient that COEFSEL picks.
// - An operand's bits above its port's width are 0, so a signed one is right only once it has been extended.
// - RESULTB is the second product. RESULTA and CHAINOUT are the first, negated by NEGATE, plus CHAININ (minus it with
//   SUB), plus the previous result while ACCUMULATE is high and LOADCONST is low.
// - With USES_SCAN the first Y is SCANIN, whose sign the block extends itself, and the second Y is the first. Each Y
//   moves on through the scan register; the last one in use leaves at SCANOUT.
// - Each register of an input can be read at its own output, AXREG for AX and so on, and the scan registers at
// AYSCANREG
//   and BYSCANREG. It holds the bits of its port below the port's width that its multiplier reads, and 0 above them; a
//   register with clock number 0 passes them straight on.
// - The register with clock number n takes ENA[n-1] and CLK[n-1], or CLK[0] if that is unconnected. CLRN[1] clears the
//   results, and CLRN[0] the others.
constexpr CDB_INPUT_DEFINITION l_mac_inputs[] = {
    input(IN::DSP_MULT0_X, "AX", CAPTURED, 27),
    input(IN::DSP_MULT0_Y, "AY", CAPTURED, 27),
    input(IN::DSP_MULT0_Z, "AZ", CAPTURED, 26),
    input(IN::DSP_MULT0_COEF_SELECT, "COEFSELA", CAPTURED, 3),
    input(IN::DSP_MULT1_X, "BX", CAPTURED, 18),
    input(IN::DB_DATA_BY, "BY", CAPTURED, 19),
    input(IN::DSP_MULT1_Z, "BZ", CAPTURED, 18),
    input(IN::DSP_MULT1_COEF_SELECT, "COEFSELB", CAPTURED, 3),
    input(IN::DSP_ACCUMULATE, "ACCUMULATE", CAPTURED),
    input(IN::DSP_LOAD_CONSTANT, "LOADCONST", CAPTURED),
    input(IN::DSP_NEGATE, "NEGATE", CAPTURED),
    input(IN::DSP_SUBTRACT, "SUB", CAPTURED),
    link_input(IN::DSP_SCAN_IN, "SCANIN", CAPTURED, 27),
    link_input(IN::DSP_CASCADE_IN, "CHAININ", CAPTURED, 64),
    input(IN::CLK, "CLK", CLOCK, 4),
    high_input(IN::ENA, "ENA", CONTROL, 3),
    high_input(IN::CLRN, "CLRN", ASYNC_CLEAR, 2),
};
constexpr CDB_OUTPUT_DEFINITION l_mac_outputs[] = {
    output(OUT::DSP_MULT0_RESULT, "RESULTA", 64),       output(OUT::DSP_MULT1_RESULT, "RESULTB", 37),
    link_output(OUT::DSP_SCAN_OUT, "SCANOUT", 27),      link_output(OUT::DSP_CASCADE_OUT, "CHAINOUT", 64),
    output(OUT::DSP_AX_REGISTER, "AXREG", 27),          output(OUT::DSP_AY_REGISTER, "AYREG", 27),
    output(OUT::DSP_AZ_REGISTER, "AZREG", 26),          output(OUT::DSP_COEFSELA_REGISTER, "COEFSELAREG", 3),
    output(OUT::DSP_BX_REGISTER, "BXREG", 18),          output(OUT::DSP_BY_REGISTER, "BYREG", 19),
    output(OUT::DSP_BZ_REGISTER, "BZREG", 18),          output(OUT::DSP_COEFSELB_REGISTER, "COEFSELBREG", 3),
    output(OUT::DSP_AY_SCAN_REGISTER, "AYSCANREG", 27), output(OUT::DSP_BY_SCAN_REGISTER, "BYSCANREG", 19),
};
constexpr CDB_PARAMETER_DEFINITION l_mac_parameters[] = {
    {PARAM::DSP_MODE, enum_number(MAC_MODE::CDB_MAC_MODE_M18X18_FULL), 0, enum_number(MAC_MODE::FOUR_MULTIPLIERS)},
    {PARAM::CGA_ENUM_OPERAND_SOURCE_MAX, 1, 0, 1},
    {PARAM::DSP_MULT1_X_SOURCE, 1, 0, 1},
    port_width(PARAM::DSP_AX_WIDTH, 27),
    port_width(PARAM::DSP_AY_WIDTH, 27),
    port_width(PARAM::DSP_AZ_WIDTH, 26),
    port_width(PARAM::DSP_BX_WIDTH, 18),
    port_width(PARAM::DSP_BY_WIDTH, 19),
    port_width(PARAM::DSP_BZ_WIDTH, 18),
    port_width(PARAM::DSP_SCANIN_WIDTH, 27),
    port_width(PARAM::DSP_SCANOUT_WIDTH, 27),
    port_width(PARAM::DSP_RESULTB_WIDTH, 37),
    clock_number(PARAM::DSP_AX_CLOCK),
    clock_number(PARAM::DSP_AY_CLOCK),
    clock_number(PARAM::DSP_AZ_CLOCK),
    clock_number(PARAM::DSP_COEFSELA_CLOCK),
    clock_number(PARAM::DSP_BX_CLOCK),
    clock_number(PARAM::DSP_BY_CLOCK),
    clock_number(PARAM::DSP_BZ_CLOCK),
    clock_number(PARAM::DSP_COEFSELB_CLOCK),
    clock_number(PARAM::DSP_SCAN_DELAY_CLOCK),
    {PARAM::DSP_RESULT_CLOCK, -1, -1, 4},
    flag(PARAM::DSP_CLEAR_TYPE),
    flag(PARAM::DSP_MULT0_Y_SIGNED),
    flag(PARAM::DSP_MULT1_Y_SIGNED),
    flag(PARAM::DSP_MULT0_PREADDER),
    flag(PARAM::DSP_MULT1_PREADDER),
    flag(PARAM::DSP_MULT0_PREADDER_SUBTRACT),
    flag(PARAM::DSP_MULT1_PREADDER_SUBTRACT),
    flag(PARAM::DSP_MULT0_USES_SCAN),
    flag(PARAM::DSP_MULT1_USES_SCAN),
    flag(PARAM::DSP_MULT0_X_SIGNED),
    flag(PARAM::DSP_MULT1_X_SIGNED),
    coefficient(PARAM::DSP_MULT0_COEF_0),
    coefficient(PARAM::DSP_MULT0_COEF_1),
    coefficient(PARAM::DSP_MULT0_COEF_2),
    coefficient(PARAM::DSP_MULT0_COEF_3),
    coefficient(PARAM::DSP_MULT0_COEF_4),
    coefficient(PARAM::DSP_MULT0_COEF_5),
    coefficient(PARAM::DSP_MULT0_COEF_6),
    coefficient(PARAM::DSP_MULT0_COEF_7),
    coefficient(PARAM::DSP_MULT1_COEF_0),
    coefficient(PARAM::DSP_MULT1_COEF_1),
    coefficient(PARAM::DSP_MULT1_COEF_2),
    coefficient(PARAM::DSP_MULT1_COEF_3),
    coefficient(PARAM::DSP_MULT1_COEF_4),
    coefficient(PARAM::DSP_MULT1_COEF_5),
    coefficient(PARAM::DSP_MULT1_COEF_6),
    coefficient(PARAM::DSP_MULT1_COEF_7),
};

// A whole DSP block as one multiplier: RESULTA takes AX * AY at the rising edge of CLK when ENA is high.
constexpr CDB_INPUT_DEFINITION l_prime_inputs[] = {
    input(IN::DSP_MULT0_X, "AX", CAPTURED, 18),
    input(IN::DSP_MULT0_Y, "AY", CAPTURED, 18),
    input(IN::CLK, "CLK", CLOCK),
    high_input(IN::ENA, "ENA", CONTROL),
};
constexpr CDB_OUTPUT_DEFINITION l_prime_outputs[] = {output(OUT::DSP_MULT0_RESULT, "RESULTA", 36)};

// Port of the device or of a partition. An input port drives OUT; an output port (bit OUTPUT_PORT) is fed at D.
// The terminals of a box are of the same two types.
constexpr CDB_INPUT_DEFINITION l_port_inputs[] = {input(IN::D, "D", COMBINATIONAL)};
constexpr CDB_OUTPUT_DEFINITION l_port_outputs[] = {output(OUT::PORT_OUT, "OUT")};

// Pads and buffers are wires: port, pad, input buffer on the way in; output buffer, pad, port on the way out.
// The pad of an output has the bit OUTPUT_PORT.
constexpr CDB_INPUT_DEFINITION l_pad_inputs[] = {link_input(IN::PADIN, "PADIN", COMBINATIONAL)};
constexpr CDB_OUTPUT_DEFINITION l_pad_outputs[] = {link_output(OUT::PADOUT, "PADOUT")};
constexpr CDB_PARAMETER_DEFINITION l_pad_parameters[] = {
    {PARAM::CURRENT_STRENGTH, 0, 0, 15},
    {PARAM::INPUT_DELAY_CHAIN, 0, 0, 63},
    {PARAM::INPUT_DELAY_CHAIN_COPY, 0, 0, 63},
    {PARAM::IO_12_LANE_INPUT_DATA_DELAY_CHAIN, 0, 0, 63},
    {PARAM::IO_12_LANE_INPUT_STROBE_DELAY_CHAIN, 0, 0, 63},
    {PARAM::OUTPUT_DELAY_CHAIN, 0, 0, 15},
    {PARAM::OE_DELAY_CHAIN, 0, 0, 15},
};
constexpr CDB_INPUT_DEFINITION l_ibuf_inputs[] = {link_input(IN::I, "I", COMBINATIONAL)};
constexpr CDB_OUTPUT_DEFINITION l_ibuf_outputs[] = {output(OUT::O, "O")};
constexpr CDB_INPUT_DEFINITION l_obuf_inputs[] = {input(IN::I, "I", COMBINATIONAL)};
constexpr CDB_OUTPUT_DEFINITION l_obuf_outputs[] = {link_output(OUT::O, "O")};
constexpr CDB_PARAMETER_DEFINITION l_obuf_parameters[] = {{PARAM::SLEW_RATE, 1, 0, 2}};

// Clock buffer and PLL: OUTCLK follows INCLK. The PLL's other inputs only have to be connected.
constexpr CDB_INPUT_DEFINITION l_clkbuf_inputs[] = {input(IN::CLK, "INCLK", CLOCK)};
constexpr CDB_PARAMETER_DEFINITION l_clkbuf_parameters[] = {{PARAM::CLOCK_TYPE, 0, 0, 7}};
constexpr CDB_INPUT_DEFINITION l_pll_inputs[] = {
    input(IN::CLK, "INCLK", CLOCK),
    input(IN::PLL_CORE_REFCLK, "CORE_REFCLK", CONTROL),
    input(IN::PLL_PERMIT_CALIBRATION, "PERMIT_CAL", CONTROL),
};
constexpr CDB_OUTPUT_DEFINITION l_clock_outputs[] = {output(OUT::CLOCK_OUT, "OUTCLK")};

// Clock gate: OUTCLK passes each high phase of INCLK before whose rising edge ENA was high.
constexpr CDB_INPUT_DEFINITION l_gate_inputs[] = {input(IN::CLK, "INCLK", CLOCK), high_input(IN::ENA, "ENA", CONTROL)};
constexpr CDB_OUTPUT_DEFINITION l_gate_outputs[] = {output(OUT::CLOCK_GATE_OUT, "OUTCLK")};

// Clock pulse: PULSE rises with DIRECT_IN. DELAY_IN is the same clock and only sets the width.
constexpr CDB_INPUT_DEFINITION l_pulse_inputs[] = {
    input(IN::DB_IPORT_DIRECT_IN, "DIRECT_IN", CLOCK),
    input(IN::DB_IPORT_DELAY_IN, "DELAY_IN", CLOCK),
};
constexpr CDB_OUTPUT_DEFINITION l_pulse_outputs[] = {output(OUT::DB_OPORT_PULSE, "PULSE")};

// Periphery block: each Q takes its D at the rising edge of CLK.
constexpr CDB_INPUT_DEFINITION l_periphery_inputs[] = {input(IN::D, "D", CAPTURED, 8), input(IN::CLK, "CLK", CLOCK)};
constexpr CDB_OUTPUT_DEFINITION l_periphery_outputs[] = {output(OUT::Q, "Q", 8)};
constexpr CDB_PARAMETER_DEFINITION l_periphery_parameters[] = {flag(PARAM::IS_UIB_ESRAM)};

constexpr bool CORE = false;
constexpr bool PERIPHERY = true;
constexpr bool PASSES_CLOCK = true;

// The common kinds first. Those without a model name are made by the tools alone.
constexpr CDB_ATOM_DEFINITION l_definitions[] = {
    {ATOM_TYPE::LCELL_COMB, "lcell", CORE, l_lcell_inputs, l_lcell_outputs, l_lut_parameters, l_lcell_bits},
    {ATOM_TYPE::FF, "dff", CORE, l_ff_inputs, l_ff_outputs, l_ff_parameters, l_ff_bits},
    {ATOM_TYPE::PIN, "", CORE, l_port_inputs, l_port_outputs, {}, l_pin_bits},
    {ATOM_TYPE::IO_PAD, "", PERIPHERY, l_pad_inputs, l_pad_outputs, l_pad_parameters},
    {ATOM_TYPE::IO_IBUF, "", PERIPHERY, l_ibuf_inputs, l_ibuf_outputs, {}},
    {ATOM_TYPE::IO_OBUF, "", PERIPHERY, l_obuf_inputs, l_obuf_outputs, l_obuf_parameters},
    {ATOM_TYPE::LOGIC_MODULE, "logic_module", CORE, l_module_inputs, l_module_outputs, l_lut_parameters},
    {ATOM_TYPE::BOUNDARY_PORT, "", CORE, l_port_inputs, l_port_outputs, {}, l_boundary_bits},
    {ATOM_TYPE::BLACK_BOX, "", CORE, l_port_inputs, l_port_outputs, {}},
    {ATOM_TYPE::LUTRAM, "lutram", CORE, l_lutram_inputs, l_memory_outputs, l_lutram_parameters},
    {ATOM_TYPE::RAM, "ram", CORE, l_ram_inputs, l_memory_outputs, l_ram_parameters},
    {ATOM_TYPE::MAC, "mac", CORE, l_mac_inputs, l_mac_outputs, l_mac_parameters},
    {ATOM_TYPE::DSP_PRIME, "dsp_prime", CORE, l_prime_inputs, l_prime_outputs, {}},
    {ATOM_TYPE::CLKBUF,
     "clock_buffer",
     PERIPHERY,
     l_clkbuf_inputs,
     l_clock_outputs,
     l_clkbuf_parameters,
     {},
     PASSES_CLOCK},
    {ATOM_TYPE::CLOCK_GATE, "clock_gate", PERIPHERY, l_gate_inputs, l_gate_outputs, {}, {}, PASSES_CLOCK},
    {ATOM_TYPE::CLK_PULSE, "clock_pulse", CORE, l_pulse_inputs, l_pulse_outputs, {}, {}, PASSES_CLOCK},
    {ATOM_TYPE::IOPLL, "pll", PERIPHERY, l_pll_inputs, l_clock_outputs, {}, {}, PASSES_CLOCK},
    {ATOM_TYPE::PERIPHERY_BLOCK, "periphery", PERIPHERY, l_periphery_inputs, l_periphery_outputs,
     l_periphery_parameters},
};

template <class ROWS, class ROW, class KEY>
const ROW* find_row(const ROWS& rows, KEY ROW::*column, KEY key)
{
    for (const ROW& row : rows)
        if (row.*column == key)
            return &row;
    return nullptr;
}

template <class ROW>
const ROW* find_named(std::span<const ROW> rows, std::string_view name)
{
    const auto same_letter = [](char upper, unsigned char any) { return upper == std::toupper(any); };
    for (const ROW& row : rows)
        if (std::equal(row.name.begin(), row.name.end(), name.begin(), name.end(), same_letter))
            return &row;
    return nullptr;
}

} // namespace

const CDB_ATOM_DEFINITION& CDB_ATOM_DEFINITION::of(ATOM_TYPE type)
{
    if (type == ATOM_TYPE::LCELL_PRIMITIVE)
        type = ATOM_TYPE::LCELL_COMB;
    const CDB_ATOM_DEFINITION* definition = find_row(l_definitions, &CDB_ATOM_DEFINITION::type, type);
    MSG_ASSERT(definition != nullptr);
    return *definition;
}

const CDB_ATOM_DEFINITION* CDB_ATOM_DEFINITION::find_by_model_name(std::string_view name)
{
    return name.empty() ? nullptr : find_row(l_definitions, &CDB_ATOM_DEFINITION::model_name, name);
}

const CDB_INPUT_DEFINITION* CDB_ATOM_DEFINITION::find_input_port(INPUT_PORT port) const
{
    return find_row(inputs, &CDB_INPUT_DEFINITION::port, port);
}

const CDB_INPUT_DEFINITION* CDB_ATOM_DEFINITION::find_input_port(std::string_view name) const
{
    return find_named(inputs, name);
}

const CDB_OUTPUT_DEFINITION* CDB_ATOM_DEFINITION::find_output_port(OUTPUT_PORT port) const
{
    return find_row(outputs, &CDB_OUTPUT_DEFINITION::port, port);
}

const CDB_OUTPUT_DEFINITION* CDB_ATOM_DEFINITION::find_output_port(std::string_view name) const
{
    return find_named(outputs, name);
}

const CDB_PARAMETER_DEFINITION* CDB_ATOM_DEFINITION::find_parameter(ATOM_PARAMETER parameter) const
{
    const CDB_PARAMETER_DEFINITION* own = find_row(parameters, &CDB_PARAMETER_DEFINITION::parameter, parameter);
    return own ? own : find_row(l_common_parameters, &CDB_PARAMETER_DEFINITION::parameter, parameter);
}

bool CDB_ATOM_DEFINITION::has_bit(ATOM_BIT bit) const
{
    return std::ranges::find(bits, bit) != bits.end() ||
           std::ranges::find(l_common_bits, bit) != std::end(l_common_bits);
}
