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
);
