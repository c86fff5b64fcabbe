#pragma once

#include "platform/inert/housekeeping.h"
#include "platform/netlist/cdb_atom_netlist.h"

/// Questions about any atom.
class CUT_ATOM_UTIL {
public:
    /// A register that is in the routing fabric or waits for a place there.
    static bool is_hipi_marked_reg(const CDB_ATOM_NODE* atom)
    {
        return atom->get_mode() == ATOM_MODE::DEV_PHYS_IMPL_HIPI;
    }

    static bool must_be_in_periphery(const CDB_ATOM_NODE* atom);
    /// False for periphery atoms, and for ports and boxes, which stand nowhere.
    static bool can_be_in_core(const CDB_ATOM_NODE* atom) { return atom->needs_site() && !must_be_in_periphery(atom); }

    static bool is_iterm_clock(const CDB_ATOM_ITERM* iterm);
    static bool is_iterm_async_clear(const CDB_ATOM_ITERM* iterm);
    /// The level of the input while it is unconnected.
    static bool floats_high(const CDB_ATOM_ITERM* iterm);
};

class CUT_HIPI_UTIL {
public:
    /// A register that a fabric site can hold: it powers up low, and no enable or clear can act on it.
    static bool is_ff_atom_a_simple_ff(const CDB_ATOM_NODE* atom);
    static bool is_ff_bypassed(const CDB_ATOM_NODE* atom)
    {
        return atom->is_ff() && atom->get_parameter(ATOM_PARAMETER::BYPASS) != 0;
    }
};

class CUT_ATOM_IO {
public:
    /// Null for the pad of an input.
    static CDB_ATOM_NODE* get_output_buffer(const CDB_ATOM_NODE* pad);
};

/// These post an error for each name that two cells, or two outputs of cells, share, and tell whether there was none.
/// Ports and boxes are left out: they bear the names of the nets that they carry.
class CUT_UTIL : public CUT_MIGRATION_REPORT {
public:
    static bool check_duplicate_atom_names(const CDB_ATOM_NETLIST* top);
    static bool check_duplicate_oterm_names(const CDB_ATOM_NETLIST* top);
};

/// An unplaced copy of a cell in its netlist: the same parameters, bits, metadata and input connections, and outputs
/// that drive nothing. Without a `name` it gets a new one, beside the original's.
CDB_ATOM_NODE* cdb_duplicate_atom(const CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name = nullptr);

/// The input in the netlist of its real driver over which an input is reached: itself, unless boundaries lie between.
CDB_ATOM_ITERM* cdb_hier_get_first_iterm(CDB_ATOM_ITERM* iterm);
