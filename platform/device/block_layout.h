#pragma once

#include "platform/device/lab_layout.h"

// The sub-locations and pin numbers of everything but the logic of a LAB. `DYGR_ROUTE_INFO::get_block_pin` takes these
// numbers with the BLOCK_PIN that each comment names. Data pins have no fixed meaning; the port map gives them one.
//
// Every input but a clock or a dedicated one sits behind a mux of its own, which is a fabric-register site: LAB_RE in a
// LAB, BLOCK_INPUT_HIPI elsewhere. The mux chooses among the block's lines (LAB_LINE). Outside LABs a CLOCK pin chooses
// directly among the taps of its tile and some lines, and on the KR family a line serves one pin only.
//
// The muxes of a LAB also see its feedback lines (LAB_LINE with z 1), over which each of its outputs reaches each of
// them without a wire. The registers of a logic element feed its LUT muxes directly, and its LUTs its register muxes.

/// Carry, share, scan and cascade links lead from a block to the one at y + CHAIN_STEP.
constexpr int CHAIN_STEP = 1;

// The write side of an MLAB. Read addresses take the LUT inputs of the half, and the data leaves by its LUT_OUTPUT.

/// DATA_INPUT: one for each half, then those that all cells of the LAB share.
constexpr int MLAB_SHARED_INPUTS = 16;
constexpr int MLAB_DATA_INPUTS = LAB_HALVES + MLAB_SHARED_INPUTS;
constexpr int mlab_shared_input(int n)
{
    return LAB_HALVES + n;
}
/// CLOCK: they follow those of the halves, and count among the LAB_CLOCKS.
constexpr int MLAB_CLOCKS = 2;
constexpr int mlab_clock(int n)
{
    return LAB_HALVES + n;
}

// IO_BLOCK: IO_CELLS package pins, each with five places.

enum class IO_PLACE {
    PAD,            ///< IO_PAD_SITE
    INPUT_BUFFER,   ///< INPUT_PAD_SITE
    OUTPUT_BUFFER,  ///< OUTPUT_PAD_SITE
    INPUT_REGISTER, ///< INPUT_REGISTER_SITE
    OUTPUT_REGISTER ///< OUTPUT_REGISTER_SITE
};
constexpr int IO_CELLS = 16;
constexpr int IO_CELL_PLACES = 5;

constexpr int io_place(int cell, IO_PLACE place)
{
    return cell * IO_CELL_PLACES + static_cast<int>(place);
}
/// Pairs a buffer with its pad and its register.
constexpr int io_cell_of(int z)
{
    return z / IO_CELL_PLACES;
}
constexpr IO_PLACE io_place_of(int z)
{
    return static_cast<IO_PLACE>(z % IO_CELL_PLACES);
}

/// DATA_INPUT. A register needs no pin towards the buffer of its own cell.
enum class IO_INPUT { BUFFER_DATA, BUFFER_ENABLE, INPUT_REGISTER_DATA, OUTPUT_REGISTER_DATA };
constexpr int IO_CELL_INPUTS = 4;
constexpr int io_input(int cell, IO_INPUT input)
{
    return cell * IO_CELL_INPUTS + static_cast<int>(input);
}

/// DATA_OUTPUT
enum class IO_OUTPUT { INPUT_BUFFER, INPUT_REGISTER, OUTPUT_REGISTER };
constexpr int IO_CELL_OUTPUTS = 3;
constexpr int io_output(int cell, IO_OUTPUT output)
{
    return cell * IO_CELL_OUTPUTS + static_cast<int>(output);
}

/// CLOCK, ENABLE, SYNC_CLEAR and ASYNC_CLEAR of the register at z.
constexpr int IO_CELL_REGISTERS = 2;
constexpr int io_register_control(int z)
{
    return io_cell_of(z) * IO_CELL_REGISTERS + (io_place_of(z) == IO_PLACE::OUTPUT_REGISTER ? 1 : 0);
}

/// DEDICATED_OUTPUT n leads to DEDICATED_INPUT n of the same block.
enum class IO_LINK { PAD_TO_BUFFER, BUFFER_TO_PAD };
constexpr int IO_CELL_LINKS = 2;
constexpr int io_link(int cell, IO_LINK link)
{
    return cell * IO_CELL_LINKS + static_cast<int>(link);
}

// RAM_BLOCK: RAM_SLICES places of kind RAM_SLICE.

constexpr int RAM_SLICES = 40;
constexpr int RAM_SLICE_PORTS = 2;
constexpr int RAM_SHARED_INPUTS = 64;
constexpr int RAM_DATA_INPUTS = RAM_SLICES * RAM_SLICE_PORTS + RAM_SHARED_INPUTS;
constexpr int RAM_CLOCKS = 4;

/// DATA_INPUT and DATA_OUTPUT of one port of the slice at z.
constexpr int ram_slice_pin(int z, int port)
{
    return z * RAM_SLICE_PORTS + port;
}
/// DATA_INPUT: addresses, enables and clears.
constexpr int ram_shared_input(int n)
{
    return RAM_SLICES * RAM_SLICE_PORTS + n;
}

// DSP: one place of kind DSP_SLICE.

constexpr int DSP_DATA_INPUTS = 160;
constexpr int DSP_DATA_OUTPUTS = 288; // the results, then the registers of the inputs
constexpr int DSP_CLOCKS = 4;

/// DEDICATED_OUTPUT n leads to DEDICATED_INPUT n of the next block of the column, and nowhere else.
constexpr int DSP_SCAN_LINKS = 27;
constexpr int DSP_CASCADE_LINKS = 64;
constexpr int dsp_scan_link(int bit)
{
    return bit;
}
constexpr int dsp_cascade_link(int bit)
{
    return DSP_SCAN_LINKS + bit;
}

// PLL_BLOCK: one place of kind PLL_SITE. Its clocks leave by DATA_OUTPUT pins.

constexpr int PLL_DATA_INPUTS = 16;
constexpr int PLL_DATA_OUTPUTS = 16;
constexpr int PLL_CLOCKS = 4;

// PERIPHERY_BLOCK: one place of kind PERIPHERY_SITE. Each output has a fabric-register site of its own
// (BLOCK_OUTPUT_HIPI) before the wires, and also reaches wires past it.

constexpr int PERIPHERY_DATA_INPUTS = 40;
constexpr int PERIPHERY_DATA_OUTPUTS = 32;
constexpr int PERIPHERY_CLOCKS = 2;

// The clock network. Each of the GLOBAL_NETWORKS runs as follows; an element's index is the number of its network.
//
//     wires -> GLOBAL_CLOCK_ROOT                 in the middle of the die
//           -> SCLKMUX_RE z 0                    for each sector, on its CLOCK_BLOCK; also feeds both CLK_PULSE_INPUT
//           -> SCLKMUX_RE z 1 -> SCLKMUX_RE z 2  the pulse side; the last is also fed by CLK_PULSE_OUTPUT
//           -> CLOCK_SECTOR_MUX -> ROW_CLOCK     the spine, and one for each row of the sector
//
// Each of a tile's TILE_TAPS (SPINE_TAP) chooses among the row clocks of all networks. Every tap feeds
//
//     each PMUX of the tile -> HIPI_CLOCK_PIN    a site's pin hangs on exactly one PMUX
//     both clock muxes of a LAB -> CLOCK pins    LAB_RE, but no sites; LAB lines feed them too
//     each CLOCK pin of any other block
//
// The elements from the root to the tap, PMUX and HIPI_CLOCK_PIN answer `is_clock_network`. Their edges, and those from
// a LAB's clock muxes to its pins, are CLOCK_NETWORK edges. Fan-in lists are short, so search from the sink upwards.

constexpr int GLOBAL_NETWORKS = 16;
constexpr int TILE_TAPS = 6;
constexpr int TILE_PULSE_MUXES = 4;

// CLOCK_BLOCK, one in each sector: clock buffers, clock gates, and a pulse generator for each global network.
// The buffer or gate at z has CLOCK z, DATA_INPUT z (its enable) and DATA_OUTPUT z. A gate's output leads to the wires
// and also straight to every SCLKMUX_RE z 0 of its own sector, so a gated clock that stays there needs no root.

constexpr int CLOCK_BUFFERS = 8;
constexpr int CLOCK_GATES = 8;
constexpr int CLOCK_CONTROLS = CLOCK_BUFFERS + CLOCK_GATES;

constexpr int clock_gate_place(int n)
{
    return CLOCK_BUFFERS + n;
}
constexpr int clock_pulse_place(int network)
{
    return CLOCK_CONTROLS + network;
}
/// DEDICATED_OUTPUT of the pulse generator at z.
constexpr int clock_pulse_output(int z)
{
    return z - CLOCK_CONTROLS;
}
/// DEDICATED_INPUT
enum class PULSE_INPUT { DIRECT, DELAY };
constexpr int PULSE_INPUTS = 2;
constexpr int clock_pulse_input(int z, PULSE_INPUT input)
{
    return clock_pulse_output(z) * PULSE_INPUTS + static_cast<int>(input);
}
