#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(DEVICE_ELEMENT, int32_t,
           NONE = 0,                   // no kind; in a lookup, any kind
           RAM_SLICE = 25,             // sub-location of a memory block
           LAB = 226,                  // top-level logic block
           RAM_BLOCK = 262,            // top-level memory block
           VIRTUAL_DSP = 264,          // carries the DSP capacity in usage units
           H2 = 271,                   // horizontal wire, length 2
           H4 = 273,                   // horizontal wire, length 4
           H6 = 274,                   // horizontal wire, length 6
           LAB_LINE = 279,             // block input line that several sinks can share
           BLOCK_INPUT_HIPI = 281,     // fabric-register site with delay chain before DSP or RAM
           LAB_RE = 282,               // input mux of a logic element (LEIM); a fabric-register site
           V4 = 294,                   // vertical wire, length 4
           V8 = 297,                   // vertical wire, length 8
           SPINE_TAP = 318,            // global clock element at which routing removal stops
           LAB_FF = 643,               // called LAB location type; used for register and LAB fabric-register positions
           LAB_COMB = 644,             // second location type inside a logic element (LUT position)
           MLAB_CELL = 645,            // LUT RAM sub-location of a logic block
           INPUT_PAD_SITE = 646,       // pad location of an input buffer
           OUTPUT_PAD_SITE = 647,      // pad location of an output buffer
           INPUT_REGISTER_SITE = 653,  // register location paired with an input buffer
           OUTPUT_REGISTER_SITE = 654, // register location paired with an output buffer
           CLOCK_SECTOR_MUX = 659,     // second element kind at which routing removal stops
           DSP = 1336,                 // DSP location
           PMUX = 1929,                // pulse generator mux in the routing fabric
           V1 = 3237,                  // vertical wire, length 1
           H1 = 3239,                  // horizontal wire, length 1
           H12 = 3240,                 // horizontal wire, length 12
           IO_BLOCK = 5100,            // top-level block of the I/O ring
           IO_PAD_SITE = 5101,         // location of a pad atom
           DSP_SLICE = 5102,           // the one sub-location of a DSP block
           PLL_BLOCK = 5103,           // top-level block of the I/O ring that holds a PLL
           PLL_SITE = 5104,            // its one sub-location
           PERIPHERY_BLOCK = 5105,     // top-level hard interface block of the I/O ring
           PERIPHERY_SITE = 5106,      // its one sub-location
           CLOCK_BLOCK = 5107,         // top-level block with the clock controls of a sector
           CLOCK_BUFFER_SITE = 5108,   // location of a clock buffer
           CLOCK_GATE_SITE = 5109,     // location of a clock gate
           CLOCK_PULSE_SITE = 5110,    // location of a clock pulse generator
           BLOCK_INPUT_PIN = 5111,     // input pin of a block
           BLOCK_OUTPUT_PIN = 5112,    // output pin of a block
           BLOCK_OUTPUT_HIPI = 5113,   // fabric-register site behind a periphery output
           HIPI_CLOCK_PIN = 5114,      // clock pin of a fabric-register site
           GLOBAL_CLOCK_ROOT = 5115,   // entry of a global clock network
           SCLKMUX_RE = 5116,          // clock mux of a sector
           CLK_PULSE_INPUT = 5117,     // input pin of a clock pulse generator
           CLK_PULSE_OUTPUT = 5118,    // its output pin
           ROW_CLOCK = 5119,           // a global network along one row of a sector
           LAB_DELAY = 5120,           // slower way from a block's lines into a data input mux
);
