#pragma once

#include "platform/core/enums/atom_mod_algorithm.h"
#include "platform/netlist/cdb_atom_node.h"

class FITCC_RDB_TABLE;
enum class NETLIST_MOD_ACTION;

/// A connection that was taken away, with all that it takes to make it again.
struct AMM_CONNECTION {
    CDB_ATOM_OTERM* oterm = nullptr; ///< The local source; null when the input was not driven.
    CDB_ATOM_ITERM* iterm = nullptr;
    bool inverted = false;
    GLOBAL_TYPE global = GLOBAL_TYPE::NOT_GLOBAL;
};

/// Netlist edits that leave no stale route behind, and that are listed in a report table if one is given.
///
/// A sink loses its branch when its real driver changes. When only the fabric registers on its way change, the wires
/// stay. Nothing is placed or routed here. The two ends of a connection lie in one netlist.
class AMM_ATOM_MOD_UTILITY {
public:
    explicit AMM_ATOM_MOD_UTILITY(ATOM_MOD_ALGORITHM algorithm, FITCC_RDB_TABLE* table = nullptr);

    /// While it is off, edits are made but not listed.
    void set_reporting(bool on) { m_is_reporting = on; }

    // Atoms

    /// An unplaced atom. A logic cell or register comes with its output.
    CDB_ATOM_NODE* create_atom(ATOM_TYPE type, HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist);
    /// The same beside `reference`, with a new name made of the reference's and `suffix`.
    CDB_ATOM_NODE* create_atom(ATOM_TYPE type, const CDB_ATOM_NODE* reference, std::string_view suffix);
    /// An unplaced copy with the same inputs, parameters, bits and metadata, and outputs without fanout. Null for an
    /// atom that is read-only, a port or a box.
    CDB_ATOM_NODE* duplicate_atom(CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name = nullptr);
    /// The atom stays readable afterwards. Inputs that it still drove are left unconnected.
    void delete_atom(CDB_ATOM_NODE* atom);
    /// When the two compute the same from the same signals, hands the fanout of `absorbed` to `survivor` and deletes
    /// it.
    bool merge_atoms(CDB_ATOM_NODE* absorbed, CDB_ATOM_NODE* survivor);

    // Connections

    /// Inversion and global mark of the input stay.
    void reconnect_iterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source);
    /// Creates the input if it is missing.
    CDB_ATOM_ITERM* connect(CDB_ATOM_OTERM* source, CDB_ATOM_NODE* atom, INPUT_PORT port, int index = 0);
    void connect(const AMM_CONNECTION& connection);
    AMM_CONNECTION disconnect_iterm(CDB_ATOM_ITERM* iterm, CONNECT_STATE state = CONNECT_STATE::UNCONNECTED);
    /// Gives the input the source or tie, inversion and global mark of `from`. A null `from` stands for an unconnected
    /// input.
    void copy_connection(const CDB_ATOM_ITERM* from, CDB_ATOM_NODE* atom, INPUT_PORT port, int index = 0);
    /// The same, and leaves `from` unconnected.
    void transfer_connection(CDB_ATOM_ITERM* from, CDB_ATOM_NODE* atom, INPUT_PORT port, int index = 0);
    /// A null `from` has no fanout.
    void move_fanouts(CDB_ATOM_OTERM* from, CDB_ATOM_OTERM* to);

    /// Lists an edit that the caller has made by other means.
    void report(NETLIST_MOD_ACTION action, const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* destination = nullptr);

private:
    ATOM_MOD_ALGORITHM m_algorithm;
    FITCC_RDB_TABLE* m_table;
    bool m_is_reporting = true;
};
