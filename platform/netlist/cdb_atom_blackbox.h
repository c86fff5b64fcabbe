#pragma once

#include "platform/netlist/cdb_atom_node.h"

/// What makes an atom stand for a partition. Its inputs are of type D and its outputs of type PORT_OUT, numbered in
/// order of creation. Each bears the unit name of a boundary port of the child, and that name is the only link: either
/// netlist can be swapped for a copy.
class CDB_ATOM_BLACKBOX {
public:
    explicit CDB_ATOM_BLACKBOX(CDB_ATOM_NODE* node);
    ~CDB_ATOM_BLACKBOX();

    CDB_ATOM_NODE* get_node() const;

    /// Null for a box with nothing behind it.
    CDB_ATOM_NETLIST* get_child_netlist() const;
    /// Also makes this the parent box of `child`. Two boxes may point at one child: the later link holds, and clearing
    /// the stale box leaves it alone. Works on read-only netlists, and is not journaled.
    void set_child_netlist(CDB_ATOM_NETLIST* child);

    /// These find the terminal of that port or create it. Unlike other terminals, it is taken off again by an undo.
    CDB_ATOM_ITERM* add_input(std::string_view port_name);
    CDB_ATOM_OTERM* add_output(std::string_view port_name, HDB_INSTANCE_NAME* name = nullptr);

    CDB_ATOM_ITERM* find_input(std::string_view port_name) const;
    CDB_ATOM_OTERM* find_output(std::string_view port_name) const;
    std::string_view get_port_name(const CDB_ATOM_ITERM* iterm) const;
    std::string_view get_port_name(const CDB_ATOM_OTERM* oterm) const;

private:
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_NODE;

    void unlink_child();
    void copy_port_names_from(const CDB_ATOM_BLACKBOX& other);

    struct PORTS;
    std::unique_ptr<PORTS> m_ports;
};
