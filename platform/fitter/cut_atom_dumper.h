#pragma once

#include "platform/core/files.h"

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;

/// Debug dumps of the design. A file that cannot be written is passed over.
class CUT_ATOM_DUMPER {
public:
    explicit CUT_ATOM_DUMPER(const CDB_CHIP_DB_ENTRY& chip) : m_chip(chip) {}

    /// Each atom with its location and the source of each input.
    void dump_current_atom_netlist(const FIO_PATH& path) const;
    void dump_netlist(const CDB_ATOM_NETLIST& netlist, const FIO_PATH& path) const;
    void dump_netlist(const CDB_ATOM_NETLIST& netlist, std::ostream& out) const;
    void dump_routing(const FIO_PATH& path) const;

private:
    const CDB_CHIP_DB_ENTRY& m_chip;
};
