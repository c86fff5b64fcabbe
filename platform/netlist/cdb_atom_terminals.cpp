#include "platform/netlist/cdb_atom_terminals.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/netlist/cut_atom_util.h"

namespace {

// An edit can close a ring of nothing but boundaries. No real path crosses this many.
constexpr int MAX_BOUNDARY_CROSSINGS = 4096;

CDB_ATOM_NODE* find_child_port(const CDB_ATOM_BLACKBOX& box, std::string_view port_name)
{
    const CDB_ATOM_NETLIST* child = box.get_child_netlist();
    return child ? child->find_port(port_name) : nullptr;
}

const CDB_ATOM_BLACKBOX* find_box_above(const CDB_ATOM_NODE& atom)
{
    if (!atom.is(ATOM_TYPE::BOUNDARY_PORT))
        return nullptr;
    const CDB_ATOM_NODE* box = atom.get_parent_netlist()->get_parent_blackbox();
    return box ? box->as_box() : nullptr;
}

/// Calls `visit` on each sink below `net` until it answers false, and tells whether it never did.
template <class VISIT>
bool walk_fanout(const CDB_ATOM_OTERM* net, const CDB_ATOM_OTERM* start, CDB_TRAVERSE traverse, const VISIT& visit)
{
    for (CDB_ATOM_ITERM* sink = net->get_first_fanout(CDB_TRAVERSE::LOCAL); sink; sink = sink->get_next_fanout()) {
        if (traverse != CDB_TRAVERSE::FLATTEN || !sink->get_my_node()->is_hierarchy_boundary()) {
            if (!visit(sink))
                return false;
            continue;
        }
        const CDB_ATOM_OTERM* beyond = cdb_hier_get_equivalent_oterm(sink);
        if (beyond && beyond != start && !walk_fanout(beyond, start, traverse, visit))
            return false;
    }
    return true;
}

} // namespace

CDB_ATOM_LOGICAL_PORT::CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_ITERM* iterm)
{
    if (iterm)
        *this = {iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_literal_index()};
}

CDB_ATOM_LOGICAL_PORT::CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_OTERM* oterm)
{
    if (oterm)
        *this = {oterm->get_my_node()->get_id(), oterm->get_port_type(), oterm->get_literal_index()};
}

// Inputs

/// Everything about an input that an edit can change.
struct CDB_ATOM_ITERM::LINK {
    CDB_ATOM_OTERM* source = nullptr;
    CDB_ATOM_ITERM* after = nullptr; ///< Its place in the fanout of the source; null for the first.
    std::optional<bool> tie;
    bool inverted = false;
    GLOBAL_TYPE global = GLOBAL_TYPE::NOT_GLOBAL;

    bool operator==(const LINK&) const = default;
};

CDB_ATOM_ITERM::LINK CDB_ATOM_ITERM::get_link() const
{
    return {m_source, m_previous_fanout, m_tie, m_inverted, m_global};
}

void CDB_ATOM_ITERM::set_link(const LINK& link)
{
    const LINK old = get_link();
    if (link == old)
        return;
    if (m_node->is_journaled())
        CDB_JOURNAL::get().record([this, old] { set_link(old); });

    leave_fanout();
    join_fanout(link.source, link.after);
    m_tie = link.tie;
    m_inverted = link.inverted;
    m_global = link.global;

    if (m_node->get_parent_netlist()->is_in_design())
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_connection_changed, *this, old.source);
}

void CDB_ATOM_ITERM::leave_fanout()
{
    if (!m_source)
        return;
    (m_previous_fanout ? m_previous_fanout->m_next_fanout : m_source->m_first_fanout) = m_next_fanout;
    (m_next_fanout ? m_next_fanout->m_previous_fanout : m_source->m_last_fanout) = m_previous_fanout;
    --m_source->m_fanout_count;
    m_source = nullptr;
    m_previous_fanout = m_next_fanout = nullptr;
}

void CDB_ATOM_ITERM::join_fanout(CDB_ATOM_OTERM* source, CDB_ATOM_ITERM* after)
{
    if (!source)
        return;
    m_source = source;
    m_previous_fanout = after;
    m_next_fanout = std::exchange(after ? after->m_next_fanout : source->m_first_fanout, this);
    (m_next_fanout ? m_next_fanout->m_previous_fanout : source->m_last_fanout) = this;
    ++source->m_fanout_count;
}

const CDB_INPUT_DEFINITION* CDB_ATOM_ITERM::get_definition() const
{
    return CDB_ATOM_DEFINITION::of(m_node->get_type()).find_input_port(m_port);
}

std::string_view CDB_ATOM_ITERM::get_wysiwyg_port_name() const
{
    if (const CDB_ATOM_BLACKBOX* box = m_node->as_box())
        return box->get_port_name(this);
    const CDB_INPUT_DEFINITION* port = CDB_ATOM_DEFINITION::of(m_node->get_type()).find_input_port(m_port);
    return port ? port->name : enum_name(m_port);
}

CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source(CDB_TRAVERSE traverse) const
{
    if (traverse != CDB_TRAVERSE::FLATTEN || !m_source || !m_source->m_node->is_hierarchy_boundary())
        return m_source;
    return get_signal().source;
}

CDB_SIGNAL CDB_ATOM_ITERM::get_signal() const
{
    bool inverted = false;
    const CDB_ATOM_ITERM* iterm = this;
    for (int crossings = 0; iterm && crossings < MAX_BOUNDARY_CROSSINGS; ++crossings) {
        if (!iterm->m_source)
            return {.constant = inverted != (iterm->m_tie ? *iterm->m_tie : CUT_ATOM_UTIL::floats_high(iterm))};
        inverted = inverted != iterm->m_inverted;
        if (!iterm->m_source->m_node->is_hierarchy_boundary())
            return {.source = iterm->m_source, .inverted = inverted};
        iterm = cdb_hier_get_equivalent_iterm(iterm->m_source);
    }
    return {.constant = inverted};
}

void CDB_ATOM_ITERM::connect_to(CDB_ATOM_OTERM* source)
{
    MSG_ASSERT(source != nullptr && source->m_node->get_parent_netlist() == m_node->get_parent_netlist());
    CDB_ATOM_ITERM* last = source->m_last_fanout == this ? m_previous_fanout : source->m_last_fanout;
    set_link({source, last, std::nullopt, m_inverted, m_global});
}

void CDB_ATOM_ITERM::disconnect_from_source(CONNECT_STATE state)
{
    LINK link;
    if (state != CONNECT_STATE::UNCONNECTED)
        link.tie = state == CONNECT_STATE::VCC;
    set_link(link);
}

void CDB_ATOM_ITERM::set_invert(bool inverted)
{
    LINK link = get_link();
    if (link.tie)
        link.tie = *link.tie != inverted;
    else
        link.inverted = inverted;
    set_link(link);
}

void CDB_ATOM_ITERM::set_global(GLOBAL_TYPE global)
{
    LINK link = get_link();
    link.global = global;
    set_link(link);
}

void CDB_ATOM_ITERM::copy_connection_from(const CDB_ATOM_ITERM& other)
{
    LINK link = other.get_link();
    if (link.source && link.source != m_source)
        connect_to(link.source);
    link.after = link.source ? m_previous_fanout : nullptr;
    set_link(link);
}

// Outputs

std::string_view CDB_ATOM_OTERM::get_wysiwyg_port_name() const
{
    if (const CDB_ATOM_BLACKBOX* box = m_node->as_box())
        return box->get_port_name(this);
    const CDB_OUTPUT_DEFINITION* port = CDB_ATOM_DEFINITION::of(m_node->get_type()).find_output_port(m_port);
    return port ? port->name : enum_name(m_port);
}

std::string CDB_ATOM_OTERM::get_string_hpath() const
{
    return m_name->get_short_hpath();
}

void CDB_ATOM_OTERM::set_instance_name(HDB_INSTANCE_NAME* name)
{
    MSG_ASSERT(name != nullptr);
    if (name == m_name)
        return;
    if (m_node->is_journaled())
        CDB_JOURNAL::get().record([this, old = m_name] { set_instance_name(old); });
    m_name = name;
    m_node->notify_changed();
}

std::vector<CDB_ATOM_ITERM*> CDB_ATOM_OTERM::fanout(CDB_TRAVERSE traverse) const
{
    std::vector<CDB_ATOM_ITERM*> sinks;
    sinks.reserve(m_fanout_count);
    walk_fanout(this, this, traverse, [&sinks](CDB_ATOM_ITERM* sink) {
        sinks.push_back(sink);
        return true;
    });
    return sinks;
}

CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_first_fanout(CDB_TRAVERSE traverse) const
{
    if (traverse != CDB_TRAVERSE::FLATTEN)
        return m_first_fanout;
    CDB_ATOM_ITERM* first = nullptr;
    walk_fanout(this, this, traverse, [&first](CDB_ATOM_ITERM* sink) {
        first = sink;
        return false;
    });
    return first;
}

CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_only_fanout_or_die(CDB_TRAVERSE traverse) const
{
    CDB_ATOM_ITERM* only_fanout = get_first_fanout(traverse);
    MSG_ASSERT(only_fanout != nullptr && !has_fanout_greater_than(1, traverse));
    return only_fanout;
}

bool CDB_ATOM_OTERM::has_fanout_greater_than(size_t count, CDB_TRAVERSE traverse) const
{
    size_t seen = 0;
    return !walk_fanout(this, this, traverse, [&seen, count](CDB_ATOM_ITERM*) { return ++seen <= count; });
}

// Boundaries

CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_NODE& atom = *oterm->get_my_node();
    if (const CDB_ATOM_BLACKBOX* box = atom.as_box()) {
        const CDB_ATOM_NODE* port = find_child_port(*box, box->get_port_name(oterm));
        return port ? port->get_input_term_by_type(INPUT_PORT::D) : nullptr;
    }
    const CDB_ATOM_BLACKBOX* above = find_box_above(atom);
    return above ? above->find_input(atom.get_instance_name()->get_unit_name()) : nullptr;
}

CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE& atom = *iterm->get_my_node();
    if (const CDB_ATOM_BLACKBOX* box = atom.as_box()) {
        const CDB_ATOM_NODE* port = find_child_port(*box, box->get_port_name(iterm));
        return port ? port->get_output_term_by_type(OUTPUT_PORT::PORT_OUT) : nullptr;
    }
    const CDB_ATOM_BLACKBOX* above = find_box_above(atom);
    return above ? above->find_output(atom.get_instance_name()->get_unit_name()) : nullptr;
}
