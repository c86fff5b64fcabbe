#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ATOM_TYPE, int32_t,
           ANY = 0,               // filter value: atoms of every type at a location
           BLACK_BOX = 2,         // stands for a partition in its parent netlist
           LCELL_COMB = 9,        // logic cell
           FF = 31,               // register
           LCELL_PRIMITIVE = 202, // given beside 9 when a six-input LUT cell is created
           BOUNDARY_PORT = 221,   // hierarchy boundary port
           IOPLL = 372,           // I/O phase-locked loop atom
           CLOCK_GATE = 1850,     // clock gate
           PIN = 5000,            // port of the device
           LOGIC_MODULE = 5001,   // both LUT halves of a logic element as one atom
           LUTRAM = 5002,         // one bit of a memory in a LAB
           RAM = 5003,            // one slice of a memory block
           MAC = 5004,            // two-multiplier DSP block
           DSP_PRIME = 5005,      // DSP block that is no MAC
           IO_PAD = 5006, IO_IBUF = 5007, IO_OBUF = 5008,
           CLKBUF = 5009,          // clock buffer
           CLK_PULSE = 5010,       // clock pulse generator
           PERIPHERY_BLOCK = 5011, // hard interface block with registered data ports
);
