#include "platform/routing/cdb_re_routing.h"

#include "platform/core/internal_error.h"
#include "platform/device/dygr_route_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/placement/place_db.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <unordered_map>

/// From a value to the record that holds it.
struct CDB_RE_ROUTING::LOOKUPS {
    std::unordered_map<CDB_ATOM_LOGICAL_PORT, int32_t> port_values;
    std::vector<RECORD_ID> by_port;
    std::vector<RECORD_ID> by_element;
    /// The further holders of a value, which only an illegal or half-edited routing has.
    std::set<std::pair<int32_t, RECORD_ID>> duplicates;

    RECORD_ID& holder(int32_t value)
    {
        std::vector<RECORD_ID>& table = value > VIRTUAL ? by_port : by_element;
        const size_t index = static_cast<uint32_t>(value) & ~GID_ROUTING_BIT;
        if (index >= table.size())
            table.resize(index + 1, RECORD_ID::NONE);
        return table[index];
    }

    void add(int32_t value, RECORD_ID id)
    {
        if (value == VIRTUAL)
            return;
        if (RECORD_ID& first = holder(value); first == RECORD_ID::NONE)
            first = id;
        else
            duplicates.emplace(value, id);
    }

    void remove(int32_t value, RECORD_ID id)
    {
        if (value == VIRTUAL || duplicates.erase({value, id}) != 0)
            return;
        const auto heir = duplicates.lower_bound({value, RECORD_ID::NONE});
        const bool has_heir = heir != duplicates.end() && heir->first == value;
        holder(value) = has_heir ? heir->second : RECORD_ID::NONE;
        if (has_heir)
            duplicates.erase(heir);
    }
};

CDB_RE_ROUTING* CDB_RE_ROUTING::s_chip = nullptr;

CDB_RE_ROUTING::CDB_RE_ROUTING(const DYGR_ROUTE_INFO& route_info)
    : m_route_info(&route_info), m_lookups(std::make_unique<LOOKUPS>())
{
}

CDB_RE_ROUTING::CDB_RE_ROUTING(const CDB_RE_ROUTING& other)
    : m_route_info(other.m_route_info),
      m_netlist(other.m_netlist),
      m_first_free(other.m_first_free),
      m_live_count(other.m_live_count),
      m_records(other.m_records),
      m_ports(other.m_ports),
      m_lookups(std::make_unique<LOOKUPS>(*other.m_lookups))
{
}

CDB_RE_ROUTING::~CDB_RE_ROUTING()
{
    if (is_chip()) {
        CDB_JOURNAL::get().clear();
        s_chip = nullptr;
    }
}

void CDB_RE_ROUTING::make_chip_routing()
{
    MSG_ASSERT(!s_chip);
    s_chip = this;
}

CDB_ATOM_ITERM* CDB_RE_ROUTING::get_iterm(RECORD_ID id) const
{
    return m_netlist && is_sink(id) ? m_netlist->find_iterm(get_port(id)) : nullptr;
}

CDB_ATOM_OTERM* CDB_RE_ROUTING::get_oterm(RECORD_ID id) const
{
    return m_netlist && is_port(id) && get_port(id).is_output ? m_netlist->find_oterm(get_port(id)) : nullptr;
}

CDB_ATOM_NODE* CDB_RE_ROUTING::get_register(RECORD_ID id) const
{
    const GID gid = get_gid(id);
    if (!m_route_info->contains(gid) || !m_route_info->get_element(gid).is_hipi_site())
        return nullptr;
    const PLACE_DB* place_db = PLACE_DB::get();
    return place_db ? place_db->get_atom(gid) : nullptr;
}

RECORD_ID CDB_RE_ROUTING::get_root(RECORD_ID id) const
{
    while (get_parent(id) != RECORD_ID::NONE)
        id = get_parent(id);
    return id;
}

RECORD_ID CDB_RE_ROUTING::get_common_ancestor(RECORD_ID a, RECORD_ID b) const
{
    const std::vector<RECORD_ID> to_a = path_to(a);
    const std::vector<RECORD_ID> to_b = path_to(b);
    const auto fork = std::mismatch(to_a.begin(), to_a.end(), to_b.begin(), to_b.end()).first;
    return fork == to_a.begin() ? RECORD_ID::NONE : *(fork - 1);
}

std::vector<RECORD_ID> CDB_RE_ROUTING::roots() const
{
    std::vector<RECORD_ID> ids;
    for (size_t index = 0; index < m_records.size(); ++index) {
        const RECORD_ID id{static_cast<int32_t>(index)};
        if (is_live(id) && get_parent(id) == RECORD_ID::NONE)
            ids.push_back(id);
    }
    return ids;
}

std::vector<RECORD_ID> CDB_RE_ROUTING::children(RECORD_ID id) const
{
    std::vector<RECORD_ID> ids;
    for (RECORD_ID child = get_first_child(id); child != RECORD_ID::NONE; child = get_next_sibling(child))
        ids.push_back(child);
    return ids;
}

RECORD_ID CDB_RE_ROUTING::next_in_preorder(RECORD_ID id, RECORD_ID top) const
{
    if (get_first_child(id) != RECORD_ID::NONE)
        return get_first_child(id);
    while (id != top && get_next_sibling(id) == RECORD_ID::NONE)
        id = get_parent(id);
    return id == top ? RECORD_ID::NONE : get_next_sibling(id);
}

std::vector<RECORD_ID> CDB_RE_ROUTING::subtree(RECORD_ID id) const
{
    std::vector<RECORD_ID> ids;
    for (RECORD_ID below = id; below != RECORD_ID::NONE; below = next_in_preorder(below, id))
        ids.push_back(below);
    return ids;
}

std::vector<RECORD_ID> CDB_RE_ROUTING::leaves(RECORD_ID id) const
{
    std::vector<RECORD_ID> ids = subtree(id);
    std::erase_if(ids, [this](RECORD_ID below) { return get_child_count(below) != 0; });
    return ids;
}

std::vector<RECORD_ID> CDB_RE_ROUTING::path_to(RECORD_ID id) const
{
    std::vector<RECORD_ID> ids;
    for (; id != RECORD_ID::NONE; id = get_parent(id))
        ids.push_back(id);
    std::reverse(ids.begin(), ids.end());
    return ids;
}

RECORD_ID CDB_RE_ROUTING::find(const CDB_ATOM_LOGICAL_PORT& port) const
{
    const auto found = m_lookups->port_values.find(port);
    return found == m_lookups->port_values.end() ? RECORD_ID::NONE
                                                 : m_lookups->by_port[static_cast<size_t>(found->second)];
}

RECORD_ID CDB_RE_ROUTING::find_through_register(const CDB_ATOM_LOGICAL_PORT& port) const
{
    const CDB_ATOM_NODE* atom = m_netlist ? m_netlist->get_atom_by_id(port.atom) : nullptr;
    const bool passes = atom && atom->is_route_register() && (port.is_output || port.get_input_port() == INPUT_PORT::D);
    return passes ? find(atom->get_location_index()) : find(port);
}

RECORD_ID CDB_RE_ROUTING::find(GID element) const
{
    const std::vector<RECORD_ID>& table = m_lookups->by_element;
    return is_routing_gid(element) && index_of(element) < table.size() ? table[index_of(element)] : RECORD_ID::NONE;
}

void CDB_RE_ROUTING::clear()
{
    m_records.clear();
    m_ports.clear();
    *m_lookups = {};
    m_first_free = RECORD_ID::NONE;
    m_live_count = 0;
    if (is_chip()) {
        CDB_JOURNAL::get().clear();
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_design_replaced);
    }
}

void CDB_RE_ROUTING::debug_dump(std::ostream& out) const
{
    std::vector<RECORD_ID> tops = roots();
    const auto key = [this](RECORD_ID id) { return is_port(id) ? get_port(id) : CDB_ATOM_LOGICAL_PORT(); };
    std::stable_sort(tops.begin(), tops.end(), [&](RECORD_ID a, RECORD_ID b) { return key(a) < key(b); });

    std::vector<size_t> depths(capacity());
    for (RECORD_ID top : tops) {
        for (RECORD_ID id : subtree(top)) {
            depths[index_of(id)] = id == top ? 0 : depths[index_of(get_parent(id))] + 1;
            out << std::string(depths[index_of(id)], ' ');
            if (is_port(id)) {
                const CDB_ATOM_LOGICAL_PORT& port = get_port(id);
                out << "atom " << index_of(port.atom) << (port.is_output ? " output " : " input ") << port.port << '['
                    << port.index << "]\n";
            } else {
                out << (is_virtual(id) ? "virtual" : m_route_info->get_name(get_gid(id))) << '\n';
            }
        }
    }
}

int32_t CDB_RE_ROUTING::value_of(const CDB_ATOM_LOGICAL_PORT& port)
{
    const auto [entry, is_new] = m_lookups->port_values.try_emplace(port, static_cast<int32_t>(m_ports.size()));
    if (is_new) {
        m_ports.push_back(port);
        m_lookups->by_port.push_back(RECORD_ID::NONE);
    }
    return entry->second;
}

RECORD_ID CDB_RE_ROUTING::add_leaf(int32_t value, RECORD_ID parent, RECORD_ID before)
{
    MSG_ASSERT(parent == RECORD_ID::NONE || is_live(parent));
    if (m_first_free == RECORD_ID::NONE) {
        m_first_free = RECORD_ID{static_cast<int32_t>(m_records.size())};
        m_records.emplace_back();
    }
    const RECORD_ID id = std::exchange(m_first_free, at(m_first_free).next);
    at(id) = {.value = value};
    ++m_live_count;
    link(id, parent, before);
    m_lookups->add(value, id);

    if (is_chip())
        CDB_JOURNAL::get().record([id] { s_chip->remove_leaf(id); });
    notify(observed_root_value(id));
    return id;
}

void CDB_RE_ROUTING::remove_leaf(RECORD_ID id)
{
    const RECORD old = at(id);
    const int32_t root_value = observed_root_value(id);
    m_lookups->remove(old.value, id);
    unlink(id);
    at(id) = {.previous = FREE, .next = std::exchange(m_first_free, id)};
    --m_live_count;

    if (is_chip()) {
        CDB_JOURNAL::get().record(
            [value = old.value, parent = old.parent, before = old.next] { s_chip->add_leaf(value, parent, before); });
    }
    notify(root_value);
}

void CDB_RE_ROUTING::move(RECORD_ID id, RECORD_ID parent, RECORD_ID before)
{
    const RECORD old = at(id);
    const int32_t old_root_value = observed_root_value(id);
    unlink(id);
    link(id, parent, before);

    if (is_chip())
        CDB_JOURNAL::get().record([id, from = old.parent, next = old.next] { s_chip->move(id, from, next); });
    notify(old_root_value);
    notify(observed_root_value(id));
}

void CDB_RE_ROUTING::set_value(RECORD_ID id, int32_t value)
{
    const int32_t old_root_value = observed_root_value(id);
    const int32_t old_value = std::exchange(at(id).value, value);
    m_lookups->remove(old_value, id);
    m_lookups->add(value, id);

    if (is_chip())
        CDB_JOURNAL::get().record([id, old_value] { s_chip->set_value(id, old_value); });
    notify(old_root_value);
    notify(observed_root_value(id));
}

void CDB_RE_ROUTING::link(RECORD_ID id, RECORD_ID parent, RECORD_ID before)
{
    RECORD& record = at(id);
    record.parent = parent;
    record.next = before;
    record.previous = RECORD_ID::NONE;
    if (parent == RECORD_ID::NONE)
        return;
    record.previous = std::exchange(before == RECORD_ID::NONE ? at(parent).last_child : at(before).previous, id);
    (record.previous == RECORD_ID::NONE ? at(parent).first_child : at(record.previous).next) = id;
    ++at(parent).child_count;
}

void CDB_RE_ROUTING::unlink(RECORD_ID id)
{
    const RECORD& record = at(id);
    if (record.parent == RECORD_ID::NONE)
        return;
    RECORD& parent = at(record.parent);
    (record.previous == RECORD_ID::NONE ? parent.first_child : at(record.previous).next) = record.next;
    (record.next == RECORD_ID::NONE ? parent.last_child : at(record.next).previous) = record.previous;
    --parent.child_count;
}

void CDB_RE_ROUTING::notify(int32_t root_value) const
{
    if (root_value > VIRTUAL)
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_routing_changed, m_ports[static_cast<size_t>(root_value)]);
}
