#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/cdb_re_routing.h"

namespace {

int32_t element_value(GID element)
{
    MSG_ASSERT(is_routing_gid(element));
    return static_cast<int32_t>(format_as(element));
}

} // namespace

RECORD_ID CDB_RE_ROUTING_MODIFIER::insert_source(const CDB_ATOM_LOGICAL_PORT& output)
{
    const RECORD_ID root = m_routing.find(output);
    return root != RECORD_ID::NONE ? root : m_routing.add_leaf(m_routing.value_of(output), RECORD_ID::NONE);
}

RECORD_ID CDB_RE_ROUTING_MODIFIER::append_child(RECORD_ID parent, GID element)
{
    return m_routing.add_leaf(element_value(element), parent);
}

RECORD_ID CDB_RE_ROUTING_MODIFIER::insert_sink(RECORD_ID parent, const CDB_ATOM_LOGICAL_PORT& input)
{
    return m_routing.add_leaf(m_routing.value_of(input), parent);
}

RECORD_ID CDB_RE_ROUTING_MODIFIER::insert_virtual_sink(RECORD_ID parent)
{
    return m_routing.add_leaf(CDB_RE_ROUTING::VIRTUAL, parent);
}

void CDB_RE_ROUTING_MODIFIER::move_tree_under(RECORD_ID new_parent, RECORD_ID subtree)
{
    MSG_ASSERT(m_routing.is_live(new_parent) && m_routing.is_live(subtree));
    for (RECORD_ID above = new_parent; above != RECORD_ID::NONE; above = m_routing.get_parent(above))
        MSG_ASSERT_TEXT(above != subtree, "A routing tree cannot be moved under itself");
    m_routing.move(subtree, new_parent);
}

void CDB_RE_ROUTING_MODIFIER::move_children(RECORD_ID from, RECORD_ID to)
{
    for (RECORD_ID child : m_routing.children(from)) {
        if (child != to)
            move_tree_under(to, child);
    }
}

void CDB_RE_ROUTING_MODIFIER::set_port(RECORD_ID id, const CDB_ATOM_LOGICAL_PORT& port)
{
    MSG_ASSERT(m_routing.is_live(id));
    m_routing.set_value(id, m_routing.value_of(port));
}

void CDB_RE_ROUTING_MODIFIER::erase(RECORD_ID id)
{
    MSG_ASSERT(m_routing.is_live(id));
    for (RECORD_ID below = id;;) {
        while (m_routing.get_last_child(below) != RECORD_ID::NONE)
            below = m_routing.get_last_child(below);
        const RECORD_ID parent = m_routing.get_parent(below);
        m_routing.remove_leaf(below);
        if (below == id)
            return;
        below = parent;
    }
}

void CDB_RE_ROUTING_MODIFIER::erase_leaf(RECORD_ID id)
{
    MSG_ASSERT(m_routing.is_live(id) && m_routing.get_child_count(id) == 0);
    while (id != RECORD_ID::NONE && m_routing.get_child_count(id) == 0)
        m_routing.remove_leaf(std::exchange(id, m_routing.get_parent(id)));
}

void CDB_RE_ROUTING_MODIFIER::erase_atom_routing(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        if (const RECORD_ID root = m_routing.find(oterm); root != RECORD_ID::NONE)
            erase(root);
    }
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
        while (m_routing.find(iterm) != RECORD_ID::NONE)
            erase_leaf(m_routing.find(iterm));
    }
}

void CDB_RE_ROUTING_MODIFIER::merge_at_routing_register(CDB_ATOM_NODE* fabric_register)
{
    // The branch to its clock pin belongs to the site that it leaves.
    erase_atom_routing(fabric_register);
    fabric_register->set_location_index(GID::NONE);
}
