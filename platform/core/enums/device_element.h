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
);
