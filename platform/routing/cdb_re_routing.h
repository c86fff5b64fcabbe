#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DYGR_ROUTE_INFO;

/// The routes of a chip or of one partition: a forest of numbered records, one tree a net.
///
/// A tree reads: driver port, its pin, wires and muxes, sink pin, sink port. It runs through fabric registers, from the
/// real driver to the real sinks; a register on it is simply the atom whose location is one of its elements. Bare wire
/// leaves, and virtual records that stand for a missing stretch, are legal.
///
/// Ports are held by value, so a tree outlives its atoms and may disagree with the netlist until someone mends it.
/// Editing goes through CDB_RE_ROUTING_MODIFIER. An undo brings back the very same record ids.
class CDB_RE_ROUTING {
public:
    explicit CDB_RE_ROUTING(const DYGR_ROUTE_INFO& route_info);
    /// A copy is nobody's chip routing: its changes are neither journaled nor observed.
    CDB_RE_ROUTING(const CDB_RE_ROUTING& other);
    CDB_RE_ROUTING& operator=(const CDB_RE_ROUTING&) = delete;
    ~CDB_RE_ROUTING();

    const DYGR_ROUTE_INFO& get_dygr_route_info() const { return *m_route_info; }
    /// The netlist in which ports are looked up.
    void attach_atom_netlist(const CDB_ATOM_NETLIST* netlist) { m_netlist = netlist; }
    /// For the chip entry: from now on changes are journaled and observed.
    void make_chip_routing();

    /// One more than the largest record id.
    size_t capacity() const { return m_records.size(); }
    size_t get_live_count() const { return m_live_count; }
    bool empty() const { return m_live_count == 0; }
    /// Takes any id.
    bool is_live(RECORD_ID id) const { return index_of(id) < m_records.size() && at(id).previous != FREE; }

    // What a record is

    /// A routing gid (below -1), an index into the port table (0 or more), or -1 for a virtual record.
    int32_t get_value(RECORD_ID id) const { return at(id).value; }
    bool is_element(RECORD_ID id) const { return get_value(id) < VIRTUAL; }
    bool is_virtual(RECORD_ID id) const { return get_value(id) == VIRTUAL; }
    bool is_port(RECORD_ID id) const { return get_value(id) > VIRTUAL; }
    bool is_sink(RECORD_ID id) const { return is_port(id) && !get_port(id).is_output; }
    /// NONE unless it is an element.
    GID get_gid(RECORD_ID id) const { return is_element(id) ? GID{static_cast<uint32_t>(get_value(id))} : GID::NONE; }
    const CDB_ATOM_LOGICAL_PORT& get_port(RECORD_ID id) const { return m_ports[static_cast<size_t>(get_value(id))]; }
    /// Null when the record is something else or the attached netlist has no such terminal.
    CDB_ATOM_ITERM* get_iterm(RECORD_ID id) const;
    CDB_ATOM_OTERM* get_oterm(RECORD_ID id) const;
    /// The fabric register that sits on the record's element, if any.
    CDB_ATOM_NODE* get_register(RECORD_ID id) const;

    // Walking. Children keep their order.

    RECORD_ID get_parent(RECORD_ID id) const { return at(id).parent; }
    RECORD_ID get_first_child(RECORD_ID id) const { return at(id).first_child; }
    RECORD_ID get_last_child(RECORD_ID id) const { return at(id).last_child; }
    RECORD_ID get_next_sibling(RECORD_ID id) const { return at(id).next; }
    int get_child_count(RECORD_ID id) const { return at(id).child_count; }
    RECORD_ID get_root(RECORD_ID id) const;
    RECORD_ID get_common_ancestor(RECORD_ID a, RECORD_ID b) const;
    std::vector<RECORD_ID> roots() const;
    std::vector<RECORD_ID> children(RECORD_ID id) const;
    /// In pre-order, `id` first.
    std::vector<RECORD_ID> subtree(RECORD_ID id) const;
    std::vector<RECORD_ID> leaves(RECORD_ID id) const;
    /// From the root down to `id`.
    std::vector<RECORD_ID> path_to(RECORD_ID id) const;

    // Lookups, in constant time

    /// The root of an output, or the record that ends at an input. A route register's data input and output have none.
    RECORD_ID find(const CDB_ATOM_LOGICAL_PORT& port) const;
    /// As `find`, but the data input and the output of a placed route register give the record that it sits on.
    RECORD_ID find_through_register(const CDB_ATOM_LOGICAL_PORT& port) const;
    /// The record that uses an element; one of them if an illegal routing has several.
    RECORD_ID find(GID element) const;
    bool is_used(GID element) const { return find(element) != RECORD_ID::NONE; }

    /// Not journaled: the history of the chip routing ends here.
    void clear();
    /// The same text for the same trees, whatever their record ids.
    void debug_dump(std::ostream& out) const;

private:
    friend class CDB_RE_ROUTING_MODIFIER;
    struct LOOKUPS;

    static constexpr int32_t VIRTUAL = -1;
    static constexpr RECORD_ID FREE{-2};

    struct RECORD {
        int32_t value = VIRTUAL;
        int32_t child_count = 0;
        RECORD_ID parent = RECORD_ID::NONE;
        RECORD_ID first_child = RECORD_ID::NONE;
        RECORD_ID last_child = RECORD_ID::NONE;
        RECORD_ID previous = RECORD_ID::NONE;
        RECORD_ID next = RECORD_ID::NONE;
    };

    const RECORD& at(RECORD_ID id) const { return m_records[index_of(id)]; }
    RECORD& at(RECORD_ID id) { return m_records[index_of(id)]; }
    RECORD_ID next_in_preorder(RECORD_ID id, RECORD_ID top) const;
    int32_t value_of(const CDB_ATOM_LOGICAL_PORT& port);

    // The four changes that every edit is made of. Each is undone by one of the four, and a freed id is the next to be
    // given, so undoing in reverse order meets the same ids again. `before` is a child of `parent`, or NONE for last.
    RECORD_ID add_leaf(int32_t value, RECORD_ID parent, RECORD_ID before = RECORD_ID::NONE);
    void remove_leaf(RECORD_ID id);
    void move(RECORD_ID id, RECORD_ID parent, RECORD_ID before = RECORD_ID::NONE);
    void set_value(RECORD_ID id, int32_t value);

    void link(RECORD_ID id, RECORD_ID parent, RECORD_ID before);
    void unlink(RECORD_ID id);
    void notify(int32_t root_value) const;
    int32_t observed_root_value(RECORD_ID id) const { return is_chip() ? get_value(get_root(id)) : VIRTUAL; }
    bool is_chip() const { return s_chip == this; }

    /// Undo actions reach the routing through this, which keeps them small enough to need no allocation.
    static CDB_RE_ROUTING* s_chip;

    const DYGR_ROUTE_INFO* m_route_info;
    const CDB_ATOM_NETLIST* m_netlist = nullptr;
    RECORD_ID m_first_free = RECORD_ID::NONE;
    size_t m_live_count = 0;
    std::vector<RECORD> m_records;
    std::vector<CDB_ATOM_LOGICAL_PORT> m_ports; ///< Only grows: a port keeps its index.
    std::unique_ptr<LOOKUPS> m_lookups;
};

/// A named scope of edits to a routing. Each takes effect at once. It does what it is told: it checks neither the
/// device nor the netlist.
class CDB_RE_ROUTING_MODIFIER {
public:
    CDB_RE_ROUTING_MODIFIER(CDB_RE_ROUTING& routing, std::string_view name) : m_routing(routing), m_name(name) {}

    CDB_RE_ROUTING& get_routing() const { return m_routing; }
    std::string_view get_name() const { return m_name; }

    /// The root of that output, made if there is none.
    RECORD_ID insert_source(const CDB_ATOM_LOGICAL_PORT& output);
    /// These add a last child.
    RECORD_ID append_child(RECORD_ID parent, GID element);
    RECORD_ID insert_sink(RECORD_ID parent, const CDB_ATOM_LOGICAL_PORT& input);
    RECORD_ID insert_virtual_sink(RECORD_ID parent);

    void move_tree_under(RECORD_ID new_parent, RECORD_ID subtree);
    void move_children(RECORD_ID from, RECORD_ID to);
    /// Hands a root or a sink to another terminal, which has no record yet.
    void set_port(RECORD_ID id, const CDB_ATOM_LOGICAL_PORT& port);

    /// The record and all below it.
    void erase(RECORD_ID id);
    /// A leaf, and every record above it that this leaves without children, up to and including the root.
    void erase_leaf(RECORD_ID id);
    /// The trees that the atom drives and the branches that end at it.
    void erase_atom_routing(const CDB_ATOM_NODE* atom);
    /// Takes a fabric register off its element, so that the route merely passes there. The route stays.
    void merge_at_routing_register(CDB_ATOM_NODE* fabric_register);

private:
    CDB_RE_ROUTING& m_routing;
    std::string_view m_name;
};
