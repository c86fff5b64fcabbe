#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_PARAMETER, int32_t,
           TAINT_ID = 0,          // id-valued parameter (CGA_HDBID_DATA_ENUM); writing it marks the node modified
           BYPASS = 5,            // boolean (CGA_BOOL_DATA_ENUM): register passes its data through
           CURRENT_STRENGTH = 18, // enumeration parameter of a pad: current strength
           PHYS_IMPL = 71,        // enumeration (CGA_ENUM_DATA_ENUM): register mode; writing it changes get_mode
           PULSE_WIDTH = 72,      // family 48: pulse width 0 to 2; family 28: delay-chain level 1, 2 or 4
           TIME_BORROW = 119,     // integer: time borrowed by a register
           CGA_ENUM_OPERAND_SOURCE_MAX = 175, // enum: source of first operand; 0 is coefficient
           SLEW_RATE = 284,                   // integer parameter of an output buffer: slew rate
           DSP_MULT1_COEF_0 = 352,            // integer coefficient 0 of the second multiplier
           DSP_MULT0_COEF_4 = 353,            // integer coefficient 4 of the first multiplier
           DSP_MULT1_COEF_6 = 354,            // integer coefficient 6 of the second multiplier
           DSP_MULT0_COEF_7 = 355,            // integer coefficient 7 of the first multiplier
           DSP_MULT0_COEF_2 = 356,            // integer coefficient 2 of the first multiplier
           DSP_MULT0_COEF_6 = 357,            // integer coefficient 6 of the first multiplier
           DSP_MULT1_COEF_2 = 358,            // integer coefficient 2 of the second multiplier
           DSP_MULT0_COEF_0 = 359,            // integer coefficient 0 of the first multiplier
           DSP_MULT1_COEF_1 = 360,            // integer coefficient 1 of the second multiplier
           DSP_MULT0_COEF_5 = 361,            // integer coefficient 5 of the first multiplier
           DSP_MULT1_COEF_5 = 362,            // integer coefficient 5 of the second multiplier
           DSP_MULT0_COEF_1 = 363,            // integer coefficient 1 of the first multiplier
           DSP_MULT1_COEF_7 = 364,            // integer coefficient 7 of the second multiplier
           DSP_MULT1_COEF_3 = 365,            // integer coefficient 3 of the second multiplier
           DSP_MULT0_COEF_3 = 366,            // integer coefficient 3 of the first multiplier
           DSP_MULT1_COEF_4 = 367,            // integer coefficient 4 of the second multiplier
           INPUT_DELAY_CHAIN_COPY = 429,      // unsigned pad parameter written together with the input delay chain
           OUTPUT_DELAY_CHAIN = 430,          // unsigned pad parameter: output delay chain
           OE_DELAY_CHAIN = 431,              // unsigned pad parameter: output-enable delay chain
           INPUT_DELAY_CHAIN = 446,           // unsigned pad parameter: input delay chain
           IO_12_LANE_INPUT_DATA_DELAY_CHAIN = 448,   // unsigned pad parameter: 12-lane input data delay chain
           IO_12_LANE_INPUT_STROBE_DELAY_CHAIN = 449, // unsigned pad parameter: 12-lane input strobe delay chain
           DSP_MULT1_USES_SCAN = 483,                 // boolean: second multiplier is fed by the internal scan link
           DSP_MULT0_USES_SCAN = 489,                 // boolean: first multiplier is fed by the scan input
           DSP_MULT1_X_SIGNED = 490,                  // boolean: second multiplier coefficient operand is signed
           DSP_MULT0_X_SIGNED = 493,                  // boolean: first multiplier coefficient operand is signed
           LUT_MASK = 1000,                           // truth table of a logic cell or logic module
           RAM_OUTPUT_REGISTER = 1090,                // boolean: the data of a RAM slice leaves one cycle later
           POWERS_UP_HIGH = 1001,                     // boolean: a register starts at 1
           TIMING_DONT_TOUCH = 1002,                  // boolean: the editor refuses to change the atom or its routing
           IS_UIB_ESRAM = 1003,                       // boolean: a periphery block is a UIB or eSRAM interface
           RAM_FIRST_BIT = 1004,                      // integer: which bit of its memory's word a slice holds
           RAM_ADDRESS_WIDTH = 1005,                  // integer: the address bits that a RAM slice decodes
           DSP_MODE = 1100,                           // a MAC_MODE
           DSP_CLEAR_TYPE = 1101,                     // 0: the clears act at once; 1: at the clock edge
           DSP_MULT0_Y_SIGNED = 1102,                 // boolean: AY, AZ and the scan input are signed
           DSP_MULT1_Y_SIGNED = 1103,                 // boolean: BY and BZ are signed
           DSP_MULT1_X_SOURCE = 1104,                 // as CGA_ENUM_OPERAND_SOURCE_MAX, for the second multiplier
           DSP_MULT0_PREADDER = 1105,                 // boolean: the second operand is AY + AZ
           DSP_MULT1_PREADDER = 1106,                 // boolean: the second operand is BY + BZ
           DSP_MULT0_PREADDER_SUBTRACT = 1107,        // boolean: AY - AZ
           DSP_MULT1_PREADDER_SUBTRACT = 1108,        // boolean: BY - BZ
           DSP_AX_WIDTH = 1109,                       // bits of the port; -1: as many as are connected
           DSP_AY_WIDTH = 1110,                       // bits of the port; -1: as many as are connected
           DSP_AZ_WIDTH = 1111,                       // bits of the port; -1: as many as are connected
           DSP_BX_WIDTH = 1112,                       // bits of the port; -1: as many as are connected
           DSP_BY_WIDTH = 1113,                       // bits of the port; -1: as many as are connected
           DSP_BZ_WIDTH = 1114,                       // bits of the port; -1: as many as are connected
           DSP_SCANIN_WIDTH = 1115,                   // bits of the port; -1: as many as are connected
           DSP_SCANOUT_WIDTH = 1116,                  // bits of the port; -1: as many as are connected
           DSP_RESULTB_WIDTH = 1117,                  // bits of the port; -1: as many as are connected
           DSP_AX_CLOCK = 1118,                       // clock number of the port's register; 0: none
           DSP_AY_CLOCK = 1119,                       // clock number of the port's register; 0: none
           DSP_AZ_CLOCK = 1120,                       // clock number of the port's register; 0: none
           DSP_COEFSELA_CLOCK = 1121,                 // clock number of the port's register; 0: none
           DSP_BX_CLOCK = 1122,                       // clock number of the port's register; 0: none
           DSP_BY_CLOCK = 1123,                       // clock number of the port's register; 0: none
           DSP_BZ_CLOCK = 1124,                       // clock number of the port's register; 0: none
           DSP_COEFSELB_CLOCK = 1125,                 // clock number of the port's register; 0: none
           DSP_SCAN_DELAY_CLOCK = 1126,               // the same for the scan register behind each Y
           DSP_RESULT_CLOCK = 1127,                   // the same for both results; -1: the first driven clock
           CLOCK_TYPE = 1500,                         // integer: the kind of network that a clock buffer drives
           PLL_CHAIN_DELAY_SLOW_HOT = 1501,           // integer: what the delay chains of a PLL add at that corner
           PLL_CHAIN_DELAY_SLOW_COLD = 1502, PLL_CHAIN_DELAY_FAST_HOT = 1503, PLL_CHAIN_DELAY_FAST_COLD = 1504, );
