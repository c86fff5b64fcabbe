#include "platform/netlist/cdb_atom_netlist.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"

#include <algorithm>

namespace {

/// Atoms by id. The ids of one netlist lie close together, so a window on the ids serves.
class ATOM_TABLE {
public:
    CDB_ATOM_NODE* find(ATOM_ID id) const
    {
        const uint32_t offset = index_of(id) - m_first_id;
        return offset < m_atoms.size() ? m_atoms[offset] : nullptr;
    }

    void add(CDB_ATOM_NODE* atom)
    {
        const uint32_t id = index_of(atom->get_id());
        if (m_atoms.empty())
            m_first_id = id;
        if (id < m_first_id)
            m_atoms.insert(m_atoms.begin(), std::exchange(m_first_id, id) - id, nullptr);
        if (id - m_first_id >= m_atoms.size())
            m_atoms.resize(id - m_first_id + 1);
        m_atoms[id - m_first_id] = atom;
    }

private:
    std::vector<CDB_ATOM_NODE*> m_atoms;
    uint32_t m_first_id = 0;
};

const CDB_ATOM_NETLIST* child_of(const CDB_ATOM_NODE& atom)
{
    return atom.is_box() && atom.is_live() ? atom.as_box()->get_child_netlist() : nullptr;
}

} // namespace

struct CDB_ATOM_NETLIST::STORAGE {
    std::vector<std::unique_ptr<CDB_ATOM_NODE>> atoms; ///< In order of creation, removed ones too.
    std::vector<CDB_ATOM_NODE*> boxes;                 ///< Likewise.
    ATOM_TABLE by_id;
    /// The live ones. An input and an output of the device can bear one name.
    std::unordered_multimap<std::string_view, CDB_ATOM_NODE*> ports;
    size_t live_atoms = 0;
    size_t live_boundaries = 0;
};

CDB_ATOM_NETLIST::CDB_ATOM_NETLIST(HDB_INSTANCE_NAME* root) : m_namespace(root), m_storage(std::make_unique<STORAGE>())
{
}

CDB_ATOM_NETLIST::~CDB_ATOM_NETLIST()
{
    const bool was_in_design = is_in_design();
    if (m_is_in_journal)
        CDB_JOURNAL::get().clear();
    while (!m_linked_boxes.empty())
        m_linked_boxes.back()->unlink_child();
    {
        // Observers that look at once find it empty. Emptied in place: a destructor must not allocate.
        STORAGE held;
        std::swap(held, *m_storage);
    }
    if (was_in_design)
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_design_replaced);
}

std::unique_ptr<CDB_ATOM_NETLIST> CDB_ATOM_NETLIST::deep_copy() const
{
    auto copy = std::make_unique<CDB_ATOM_NETLIST>(m_namespace.get_root());
    copy->m_modifiable = m_modifiable;

    const std::vector<CDB_ATOM_NODE*> atoms = nodes(CDB_TRAVERSE::LOCAL);
    for (const CDB_ATOM_NODE* atom : atoms)
        copy->create_node(atom->get_type(), atom->get_instance_name(), atom->get_id())->copy_contents_from(*atom);

    for (const CDB_ATOM_NODE* atom : atoms) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            CDB_ATOM_OTERM* source = copy->find_oterm(oterm);
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL))
                if (CDB_ATOM_ITERM* copied_sink = copy->find_iterm(sink))
                    copied_sink->connect_to(source);
        }
    }
    return copy;
}

bool CDB_ATOM_NETLIST::is_in_design() const
{
    return m_is_design_top ||
           (m_parent_box && m_parent_box->is_live() && m_parent_box->get_parent_netlist()->is_in_design());
}

std::vector<CDB_ATOM_NODE*> CDB_ATOM_NETLIST::nodes(CDB_TRAVERSE traverse) const
{
    std::vector<CDB_ATOM_NODE*> atoms;
    atoms.reserve(size(traverse));
    append_nodes(traverse, atoms);
    return atoms;
}

void CDB_ATOM_NETLIST::append_nodes(CDB_TRAVERSE traverse, std::vector<CDB_ATOM_NODE*>& atoms) const
{
    for (const std::unique_ptr<CDB_ATOM_NODE>& atom : m_storage->atoms) {
        if (atom->is_live() && (traverse != CDB_TRAVERSE::FLATTEN || !atom->is_hierarchy_boundary()))
            atoms.push_back(atom.get());
        if (const CDB_ATOM_NETLIST* child = child_of(*atom); child && traverse != CDB_TRAVERSE::LOCAL)
            child->append_nodes(traverse, atoms);
    }
}

std::vector<CDB_ATOM_NODE*> CDB_ATOM_NETLIST::modifiable_nodes(CDB_TRAVERSE traverse) const
{
    std::vector<CDB_ATOM_NODE*> atoms = nodes(traverse);
    std::erase_if(atoms, [](const CDB_ATOM_NODE* atom) { return !atom->is_modifiable(); });
    return atoms;
}

size_t CDB_ATOM_NETLIST::size(CDB_TRAVERSE traverse) const
{
    size_t count = m_storage->live_atoms - (traverse == CDB_TRAVERSE::FLATTEN ? m_storage->live_boundaries : 0);
    for (const CDB_ATOM_NODE* box : m_storage->boxes)
        if (const CDB_ATOM_NETLIST* child = child_of(*box); child && traverse != CDB_TRAVERSE::LOCAL)
            count += child->size(traverse);
    return count;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_atom_by_id(ATOM_ID id) const
{
    if (CDB_ATOM_NODE* atom = m_storage->by_id.find(id); atom && atom->is_live())
        return atom;
    for (const CDB_ATOM_NODE* box : m_storage->boxes)
        if (const CDB_ATOM_NETLIST* child = child_of(*box))
            if (CDB_ATOM_NODE* atom = child->get_atom_by_id(id))
                return atom;
    return nullptr;
}

CDB_ATOM_ITERM* CDB_ATOM_NETLIST::find_iterm(const CDB_ATOM_LOGICAL_PORT& port) const
{
    const CDB_ATOM_NODE* atom = port.is_output ? nullptr : get_atom_by_id(port.atom);
    return atom ? atom->get_input_term_by_type(port.get_input_port(), port.index) : nullptr;
}

CDB_ATOM_OTERM* CDB_ATOM_NETLIST::find_oterm(const CDB_ATOM_LOGICAL_PORT& port) const
{
    const CDB_ATOM_NODE* atom = port.is_output ? get_atom_by_id(port.atom) : nullptr;
    return atom ? atom->get_output_term_by_type(port.get_output_port(), port.index) : nullptr;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::find_port(std::string_view unit_name) const
{
    CDB_ATOM_NODE* oldest = nullptr;
    for (auto [entry, end] = m_storage->ports.equal_range(unit_name); entry != end; ++entry)
        if (!oldest || entry->second->get_id() < oldest->get_id())
            oldest = entry->second;
    return oldest;
}

void CDB_ATOM_NETLIST::list_port(CDB_ATOM_NODE* port, bool listed)
{
    const std::string_view name = port->get_instance_name()->get_unit_name();
    auto& ports = m_storage->ports;
    if (listed) {
        ports.emplace(name, port);
        return;
    }
    const auto [first, end] = ports.equal_range(name);
    ports.erase(std::find_if(first, end, [port](const auto& entry) { return entry.second == port; }));
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::create_node(ATOM_TYPE type, HDB_INSTANCE_NAME* name, ATOM_ID id)
{
    const ATOM_TYPE kind = CDB_ATOM_DEFINITION::of(type).type;
    std::unique_ptr<CDB_ATOM_NODE> created(new CDB_ATOM_NODE(this, id, kind, name));
    CDB_ATOM_NODE* atom = m_storage->atoms.emplace_back(std::move(created)).get();

    const CDB_ATOM_NODE* same_id = m_storage->by_id.find(atom->get_id());
    MSG_ASSERT(same_id == nullptr || !same_id->is_live());
    m_storage->by_id.add(atom);
    if (atom->is_box())
        m_storage->boxes.push_back(atom);
    set_live(atom, true);
    return atom;
}

void CDB_ATOM_NETLIST::remove_node(CDB_ATOM_NODE* atom)
{
    for (CDB_ATOM_ITERM* iterm : atom->iterms())
        iterm->disconnect_from_source();
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        while (CDB_ATOM_ITERM* sink = oterm->get_first_fanout(CDB_TRAVERSE::LOCAL))
            sink->disconnect_from_source();
    atom->get_parent_netlist()->set_live(atom, false);
}

void CDB_ATOM_NETLIST::add_node(CDB_ATOM_NODE* atom)
{
    atom->get_parent_netlist()->set_live(atom, true);
}

void CDB_ATOM_NETLIST::remove_flagged_nodes()
{
    for (CDB_ATOM_NODE* atom : nodes(CDB_TRAVERSE::LOCAL))
        if (atom->test_bit(ATOM_BIT::FLAGGED_FOR_REMOVAL))
            remove_node(atom);
}

void CDB_ATOM_NETLIST::set_live(CDB_ATOM_NODE* atom, bool live)
{
    if (atom->m_live == live)
        return;
    if (atom->is_journaled())
        CDB_JOURNAL::get().record([atom, live] { atom->m_netlist->set_live(atom, !live); });

    atom->m_live = live;
    const auto count = [live](size_t& total) { live ? ++total : --total; };
    count(m_storage->live_atoms);
    if (atom->is_hierarchy_boundary())
        count(m_storage->live_boundaries);
    if (atom->is_port())
        list_port(atom, live);

    if (!is_in_design())
        return;
    CDB_OBSERVER::notify(live ? &CDB_OBSERVER::on_atom_added : &CDB_OBSERVER::on_atom_removed, *atom);
    if (atom->is_box() && atom->as_box()->get_child_netlist())
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_design_replaced);
}
