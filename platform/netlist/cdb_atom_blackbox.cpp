#include "platform/netlist/cdb_atom_blackbox.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"

#include <deque>

namespace {

/// The names of the inputs or of the outputs of a box, by terminal index.
class PORT_NAMES {
public:
    static constexpr int NOT_FOUND = -1;

    int add(std::string_view name)
    {
        const int index = static_cast<int>(m_names.size());
        m_index_by_name.emplace(m_names.emplace_back(name), index);
        return index;
    }

    void add_all(const PORT_NAMES& other)
    {
        for (const std::string& name : other.m_names)
            add(name);
    }

    void remove_last()
    {
        m_index_by_name.erase(m_names.back());
        m_names.pop_back();
    }

    int find(std::string_view name) const
    {
        const auto found = m_index_by_name.find(name);
        return found == m_index_by_name.end() ? NOT_FOUND : found->second;
    }

    std::string_view at(int index) const { return index < std::ssize(m_names) ? m_names[index] : std::string_view(); }

private:
    std::deque<std::string> m_names; ///< A deque, because the keys of the map point into it.
    std::unordered_map<std::string_view, int> m_index_by_name;
};

} // namespace

struct CDB_ATOM_BLACKBOX::PORTS {
    CDB_ATOM_NODE* node = nullptr;
    CDB_ATOM_NETLIST* child = nullptr;
    PORT_NAMES inputs;
    PORT_NAMES outputs;
};

CDB_ATOM_BLACKBOX::CDB_ATOM_BLACKBOX(CDB_ATOM_NODE* node) : m_ports(std::make_unique<PORTS>())
{
    m_ports->node = node;
}

CDB_ATOM_BLACKBOX::~CDB_ATOM_BLACKBOX()
{
    unlink_child();
}

CDB_ATOM_NODE* CDB_ATOM_BLACKBOX::get_node() const
{
    return m_ports->node;
}

CDB_ATOM_NETLIST* CDB_ATOM_BLACKBOX::get_child_netlist() const
{
    return m_ports->child;
}

void CDB_ATOM_BLACKBOX::set_child_netlist(CDB_ATOM_NETLIST* child)
{
    // The child that the box already has and parents replaces nothing, so the observers keep what they hold of the
    // design, such as the edits that wait for their legalization.
    if (child == m_ports->child && (!child || child->m_parent_box == get_node()))
        return;
    const bool changes_design = get_node()->get_parent_netlist()->is_in_design() || (child && child->is_in_design());
    unlink_child();
    m_ports->child = child;
    if (child) {
        child->m_parent_box = get_node();
        child->m_linked_boxes.push_back(this);
    }
    if (changes_design)
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_design_replaced);
}

void CDB_ATOM_BLACKBOX::unlink_child()
{
    CDB_ATOM_NETLIST* child = std::exchange(m_ports->child, nullptr);
    if (!child)
        return;
    std::erase(child->m_linked_boxes, this);
    if (child->m_parent_box == get_node())
        child->m_parent_box = nullptr;
}

void CDB_ATOM_BLACKBOX::copy_port_names_from(const CDB_ATOM_BLACKBOX& other)
{
    m_ports->inputs.add_all(other.m_ports->inputs);
    m_ports->outputs.add_all(other.m_ports->outputs);
}

CDB_ATOM_ITERM* CDB_ATOM_BLACKBOX::add_input(std::string_view port_name)
{
    if (CDB_ATOM_ITERM* existing = find_input(port_name))
        return existing;
    if (get_node()->is_journaled())
        CDB_JOURNAL::get().record([this] {
            m_ports->inputs.remove_last();
            get_node()->drop_last_terminal(false);
        });
    return get_node()->create_input_term(INPUT_PORT::D, m_ports->inputs.add(port_name));
}

CDB_ATOM_OTERM* CDB_ATOM_BLACKBOX::add_output(std::string_view port_name, HDB_INSTANCE_NAME* name)
{
    if (CDB_ATOM_OTERM* existing = find_output(port_name))
        return existing;
    if (get_node()->is_journaled())
        CDB_JOURNAL::get().record([this] {
            m_ports->outputs.remove_last();
            get_node()->drop_last_terminal(true);
        });
    if (!name)
        name = get_node()->get_instance_name()->intern(port_name);
    return get_node()->create_output_term(OUTPUT_PORT::PORT_OUT, m_ports->outputs.add(port_name), name);
}

CDB_ATOM_ITERM* CDB_ATOM_BLACKBOX::find_input(std::string_view port_name) const
{
    return get_node()->get_input_term_by_type(INPUT_PORT::D, m_ports->inputs.find(port_name));
}

CDB_ATOM_OTERM* CDB_ATOM_BLACKBOX::find_output(std::string_view port_name) const
{
    return get_node()->get_output_term_by_type(OUTPUT_PORT::PORT_OUT, m_ports->outputs.find(port_name));
}

std::string_view CDB_ATOM_BLACKBOX::get_port_name(const CDB_ATOM_ITERM* iterm) const
{
    return m_ports->inputs.at(iterm->get_literal_index());
}

std::string_view CDB_ATOM_BLACKBOX::get_port_name(const CDB_ATOM_OTERM* oterm) const
{
    return m_ports->outputs.at(oterm->get_literal_index());
}
