#pragma once

#include "platform/core/files.h"

class CDB_ATOM_NETLIST;

/// The logic of `top` and its partitions as flat BLIF that keeps the names of ports and registers.
///
/// Enables, clears, clock gates, inversions, bypasses and chains become plain `.names` and `.latch`; pads, buffers and
/// boundaries vanish; a virtual I/O cell stands for its port; memories, DSP and periphery blocks stay `.subckt`.
std::string blif_write_text(const CDB_ATOM_NETLIST& top, std::string_view model_name = "top");
/// A USER_ERROR names a file that cannot be written.
void blif_write_file(const FIO_PATH& path, const CDB_ATOM_NETLIST& top, std::string_view model_name = "top");
