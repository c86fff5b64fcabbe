#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"

#include <vector>

class CDB_ATOM_NODE;

/// What a run of the `rr` package has done to the netlist, for the editor to catch up with.
class RAPID_RECOMPILE_TCL_RESULT {
public:
    /// Null before `rr commit`.
    static const RAPID_RECOMPILE_TCL_RESULT* get();

    /// They are out of their netlists, but have their locations and routes.
    const std::vector<CDB_ATOM_NODE*>& get_deleted_atoms() const { return m_deleted_atoms; }
    const std::vector<CDB_ATOM_LOGICAL_PORT>& get_reconnected_iterms() const { return m_reconnected_iterms; }

private:
    friend class RR_RUN;

    std::vector<CDB_ATOM_NODE*> m_deleted_atoms;
    std::vector<CDB_ATOM_LOGICAL_PORT> m_reconnected_iterms;
};
