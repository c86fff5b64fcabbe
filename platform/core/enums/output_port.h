#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(OUTPUT_PORT, int16_t,
           COUT = 0,               // carry out
           DEDICATED_OUT = 1,      // dedicated-wiring output
           PORT_OUT = 3,           // output of a port
           SUMOUT = 8,             // arithmetic output of a logic cell, not dedicated (sum)
           COMBOUT = 9,            // LUT output
           Q = 10,                 // register output
           O = 114,                // output of an input buffer
           PADOUT = 116,           // I/O pad output towards its input buffer
           DSP_SCAN_OUT = 223,     // scan-chain output, 18 bits
           SHAREOUT = 252,         // second chain output of a logic cell
           DSP_MULT0_RESULT = 363, // result of the first multiplier, 37 bits
           DSP_MULT1_RESULT = 364, // result of the second multiplier
           DSP_CASCADE_OUT = 800,  // result chain output; forbids merging
           CLOCK_GATE_OUT = 4541,  // gated clock output
           LM_COUT = 4872,         // dedicated logic module carry out
           DB_OPORT_PULSE = 5000,  // output of a clock pulse generator
           CLOCK_OUT = 5001,       // output of a clock buffer or PLL
           RAM_DATA_OUT = 5002,    // read data of a LUTRAM or RAM slice
           LM_OUT0 = 5003,         // first half of a logic module
           LM_OUT1 = 5004,         // second half of a logic module
           DSP_AX_REGISTER = 5005, // what the input registers of a MAC hold, bit for bit
           DSP_AY_REGISTER = 5006, DSP_AZ_REGISTER = 5007, DSP_COEFSELA_REGISTER = 5008, DSP_BX_REGISTER = 5009,
           DSP_BY_REGISTER = 5010, DSP_BZ_REGISTER = 5011, DSP_COEFSELB_REGISTER = 5012,
           DSP_AY_SCAN_REGISTER = 5013, // the scan register behind the first Y
           DSP_BY_SCAN_REGISTER = 5014, // the scan register behind the second Y
);
