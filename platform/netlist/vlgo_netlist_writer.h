#pragma once

#include "platform/core/files.h"

class CDB_ATOM_NETLIST;

/// Writes a design as structural Verilog: one flat module, with an instance of a `vormlin_*` primitive for each cell.
class VLGO_NETLIST_WRITER {
public:
    static std::string to_text(const CDB_ATOM_NETLIST& top, std::string_view module_name);
    /// Writes `directory`/`name`.vo, making the directory if need be. A failure is a USER_ERROR that names the file.
    static void write(const CDB_ATOM_NETLIST& top, const FIO_PATH& directory, std::string_view name);
};
