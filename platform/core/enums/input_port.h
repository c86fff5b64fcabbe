#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(INPUT_PORT, int16_t,
           CIN = 2,                       // carry in
           DEDICATED_IN = 3,              // dedicated-wiring input; node is never moved by box search
           CLRN = 6,                      // asynchronous clear
           CLK = 7,                       // clock
           ENA = 8,                       // clock enable
           I = 9,                         // data input of an output buffer; dedicated wiring
           DATAA = 12,                    // LUT data input A
           DATAB = 13,                    // LUT data input B
           DATAC = 14,                    // LUT data input C
           DATAD = 15,                    // LUT data input D
           DATAE = 16,                    // LUT data input E
           DATAF = 17,                    // LUT data input F
           DATAG = 18,                    // LUT input G, extended LUT only
           DATAH = 19,                    // LUT input 7, extended LUT only
           D = 20,                        // data input of a register or a port
           PADIN = 25,                    // I/O pad input fed by its output buffer
           SCLR = 30,                     // register synchronous clear
           ANY_LUT_DATA = 33,             // cut to connect state 1; any LUT data input
           LUTRAM_WRITE_CLOCK = 35,       // absent or constant means the LUTRAM is a ROM
           ASYNC_CLEAR_0 = 39,            // always an asynchronous clear input
           ASYNC_CLEAR_1 = 40,            // always an asynchronous clear input
           LUTRAM_WRITE_ENABLE = 41,      // tied low means the LUTRAM is a ROM
           RAM_WRITE_ADDRESS = 42,        // input shared by all RAM and LUTRAM atoms of one location
           PORTADATAIN = 83,              // RAM port-A data input
           RAM_READ_ADDRESS = 90,         // input shared only among block RAM atoms of one location
           RAM_READ_ENABLE = 91,          // input shared only among block RAM atoms of one location
           RAM_CLOCK_1 = 102,             // input shared only among block RAM atoms of one location
           RAM_CLOCK_ENABLE_1 = 103,      // input shared only among block RAM atoms of one location
           LUTRAM_BYTE_ENABLE = 109,      // LUTRAM write-side input that the ROM fix-up disconnects
           RAM_CLOCK_ENABLE_0 = 110,      // input shared by all RAM and LUTRAM atoms of one location
           RAM_ADDRESS_STALL = 173,       // input shared by all RAM and LUTRAM atoms of one location
           DSP_SCAN_IN = 244,             // scan-chain input, 18 bits
           SHAREIN = 273,                 // second chain input of a logic cell
           DSP_MULT0_X = 408,             // first multiplier, first operand, 18 bits
           DSP_MULT0_Y = 409,             // first multiplier, second operand, 19 bits, scan source
           DSP_MULT1_X = 410,             // second multiplier, first operand
           DB_DATA_BY = 411,              // second multiplier, second operand
           DSP_MULT2_X = 412,             // further multiplier operand, mode 34 only
           DSP_MULT2_Y = 413,             // further multiplier operand, mode 34 only
           DSP_MULT3_X = 414,             // further multiplier operand, mode 34 only
           DSP_MULT3_Y = 415,             // further multiplier operand, mode 34 only
           DSP_CASCADE_IN = 543,          // result chain input; forbids merging
           DSP_MULT0_Z = 3043,            // first multiplier, pre-adder operand, 18 bits
           DSP_MULT0_COEF_SELECT = 3045,  // coefficient select of the first multiplier
           DSP_ACCUMULATE = 3047,         // DSP input whose use forbids merging
           DSP_MULT1_COEF_SELECT = 3048,  // coefficient select of the second multiplier; use forbids merging
           DSP_LOAD_CONSTANT = 3196,      // DSP input whose use forbids merging
           DSP_NEGATE = 3197,             // DSP input whose use forbids merging
           DSP_SUBTRACT = 3198,           // DSP input whose use forbids merging
           DSP_MULT1_Z = 3364,            // second multiplier, pre-adder operand
           PLL_CORE_REFCLK = 3388,        // IOPLL input that a raw user instance leaves unconnected
           PLL_PERMIT_CALIBRATION = 3389, // second IOPLL input that a raw user instance leaves unconnected
           LM_F = 3671,                   // logic module input F: half 1, index 4
           LM_CIN = 3672,                 // dedicated logic module carry in
           LM_C1 = 3673,                  // logic module input C1: half 1, index 2
           LM_A = 3674,                   // logic module input A: shared, index 0
           LM_E = 3675,                   // logic module input E: half 0, index 4
           LM_B = 3677,                   // logic module input B: shared, index 1
           LM_D0 = 3678,                  // logic module input D0: half 0, index 3
           LM_C0 = 3680,                  // logic module input C0: half 0, index 2
           LM_D1 = 3681,                  // logic module input D1: half 1, index 3
           RAM_SYNC_CLEAR = 3686,         // input shared by all RAM and LUTRAM atoms of one location
           RAM_ECC_BYPASS = 3764,         // input shared only among block RAM atoms of one location
           RAM_ECC_PARITY = 3774,         // input shared only among block RAM atoms of one location
           RAM_SHARED_CONTROL_0 = 3779,   // input shared by all RAM and LUTRAM atoms of one location
           RAM_SHARED_CONTROL_1 = 3783,   // input shared by all RAM and LUTRAM atoms of one location
           RAM_SHARED_CONTROL_2 = 3784,   // input shared by all RAM and LUTRAM atoms of one location
           RAM_BLOCK_CONTROL_0 = 3799,    // input shared only among block RAM atoms of one location
           RAM_BLOCK_CONTROL_1 = 3814,    // input shared only among block RAM atoms of one location
           DB_IPORT_DIRECT_IN = 5000,     // clock pulse: the edge that opens the pulse
           DB_IPORT_DELAY_IN = 5001,      // clock pulse: the same clock, delayed, which closes it
);
