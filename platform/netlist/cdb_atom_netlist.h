#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/hdb_instance_name.h"

/// The atoms of one partition. Never keep a pointer to the top netlist across calls: it can be swapped for a copy.
class CDB_ATOM_NETLIST {
public:
    /// `root` is the name of the partition; the root of the name tree for the top.
    explicit CDB_ATOM_NETLIST(HDB_INSTANCE_NAME* root);
    ~CDB_ATOM_NETLIST();

    /// Keeps ids, names, locations, and the order of atoms, terminals and fanouts. Its boxes have no children.
    std::unique_ptr<CDB_ATOM_NETLIST> deep_copy() const;

    const HDB_NAMESPACE& get_namespace() const { return m_namespace; }
    /// Null for the top, and for a netlist that is not linked.
    CDB_ATOM_NODE* get_parent_blackbox() const { return m_parent_box; }

    bool is_modifiable() const { return m_modifiable; }
    void set_modifiable(bool modifiable) { m_modifiable = modifiable; }

    /// Whether it is the top of the current design or linked below it. Only then are its changes journaled and
    /// observed.
    bool is_in_design() const;
    /// For the chip entry, which tells the top netlist that it is one.
    void set_design_top(bool is_top) { m_is_design_top = is_top; }

    /// A copy of the list of live atoms, so the netlist may be edited while it is walked. The order is that of
    /// creation, with a partition's atoms where its box stands. LOCAL stays in this netlist; FLATTEN descends and
    /// leaves out boxes and boundary ports; HIERARCHICAL descends and shows them.
    std::vector<CDB_ATOM_NODE*> nodes(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    std::vector<CDB_ATOM_NODE*> modifiable_nodes(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;
    size_t size(CDB_TRAVERSE traverse = CDB_TRAVERSE::FLATTEN) const;

    /// These find live atoms here and in the partitions below, at a cost that does not grow with the design.
    CDB_ATOM_NODE* get_atom_by_id(ATOM_ID id) const;
    CDB_ATOM_ITERM* find_iterm(const CDB_ATOM_LOGICAL_PORT& port) const;
    CDB_ATOM_OTERM* find_oterm(const CDB_ATOM_LOGICAL_PORT& port) const;
    /// The port atom of this netlist with that unit name.
    CDB_ATOM_NODE* find_port(std::string_view unit_name) const;

    /// A live, unplaced atom without terminals. Only loading a design passes an id.
    CDB_ATOM_NODE* create_node(ATOM_TYPE type, HDB_INSTANCE_NAME* name, ATOM_ID id = ATOM_ID::NONE);
    /// Disconnects the atom on both sides and takes it out. It keeps its location, but no longer occupies it. Its
    /// routing is the caller's to remove.
    void remove_node(CDB_ATOM_NODE* atom);
    /// Brings a removed atom back, in its old place in the order. Nothing happens to a live one.
    void add_node(CDB_ATOM_NODE* atom);
    /// Removes the atoms that carry FLAGGED_FOR_REMOVAL.
    void remove_flagged_nodes();

private:
    friend class CDB_ATOM_BLACKBOX;
    friend class CDB_ATOM_NODE;
    struct STORAGE;

    void set_live(CDB_ATOM_NODE* atom, bool live);
    void list_port(CDB_ATOM_NODE* port, bool listed);
    void append_nodes(CDB_TRAVERSE traverse, std::vector<CDB_ATOM_NODE*>& atoms) const;

    HDB_NAMESPACE m_namespace;
    CDB_ATOM_NODE* m_parent_box = nullptr;
    std::vector<CDB_ATOM_BLACKBOX*> m_linked_boxes; ///< Every box that points here, stale ones too.
    bool m_is_in_journal = false;
    bool m_modifiable = true;
    bool m_is_design_top = false;
    std::unique_ptr<STORAGE> m_storage;
};
