#include "platform/netlist/cdb_atom_node.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/netlist/cdb_read_only_error.h"
#include "platform/netlist/cut_lcell_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace {

// Up to this many terminals, a scan is faster than a hash table.
constexpr size_t MAX_SCANNED_TERMINALS = 16;
constexpr int MAX_TERMINALS = std::numeric_limits<uint16_t>::max();

uint32_t l_next_id = 1;

template <class PORT>
uint32_t terminal_key(PORT port, int index)
{
    return uint32_t{static_cast<uint16_t>(port)} << 16 | static_cast<uint16_t>(index);
}

template <class TERMINAL>
using SLOT_TABLE = std::unordered_map<uint32_t, TERMINAL*>;

template <class TERMINAL, class PORT>
TERMINAL* find_terminal(const std::vector<TERMINAL*>& terminals, const SLOT_TABLE<TERMINAL>* table, PORT port,
                        int index)
{
    if (table) {
        const auto found = table->find(terminal_key(port, index));
        return found != table->end() && found->second->get_literal_index() == index ? found->second : nullptr;
    }
    for (TERMINAL* terminal : terminals)
        if (terminal->get_port_type() == port && terminal->get_literal_index() == index)
            return terminal;
    return nullptr;
}

template <class TERMINAL>
void index_new_terminals(const std::vector<TERMINAL*>& terminals, SLOT_TABLE<TERMINAL>& table)
{
    for (TERMINAL* terminal : std::span(terminals).subspan(table.size()))
        table.emplace(terminal_key(terminal->get_port_type(), terminal->get_literal_index()), terminal);
}

/// Where `key` stands, or would stand, among pairs in ascending order.
template <class PAIRS, class KEY>
auto position_of(PAIRS& pairs, const KEY& key)
{
    return std::find_if(pairs.begin(), pairs.end(), [&key](const auto& pair) { return pair.first >= key; });
}

template <class PAIRS, class KEY>
auto* find_value(const PAIRS& pairs, const KEY& key)
{
    const auto position = position_of(pairs, key);
    return position != pairs.end() && position->first == key ? &position->second : nullptr;
}

HDB_INSTANCE_NAME* name_further_output(const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& oterm)
{
    const auto* port = CDB_ATOM_DEFINITION::of(atom.get_type()).find_output_port(oterm.get_port_type());
    HDB_INSTANCE_NAME* own = atom.get_instance_name();
    std::string name = fmt::format("{}~{}", own->get_unit_name(), port ? port->name : enum_name(oterm.get_port_type()));
    if (oterm.get_literal_index() > 0 || (port && port->width > 1))
        name += fmt::format("[{}]", oterm.get_literal_index());
    return (own->get_parent() ? own->get_parent() : own)->intern(name);
}

} // namespace

struct CDB_ATOM_NODE::TERMINAL_INDEX {
    SLOT_TABLE<CDB_ATOM_ITERM> inputs;
    SLOT_TABLE<CDB_ATOM_OTERM> outputs;
};

CDB_ATOM_NODE::CDB_ATOM_NODE(CDB_ATOM_NETLIST* netlist, ATOM_ID id, ATOM_TYPE type, HDB_INSTANCE_NAME* name)
    : m_netlist(netlist), m_name(name), m_id(id == ATOM_ID::NONE ? get_next_id() : id), m_type(type)
{
    MSG_ASSERT(name != nullptr);
    l_next_id = std::max(l_next_id, index_of(m_id) + 1);
    if (is_box())
        m_box = std::make_unique<CDB_ATOM_BLACKBOX>(this);
}

CDB_ATOM_NODE::~CDB_ATOM_NODE() = default;

ATOM_ID CDB_ATOM_NODE::get_next_id()
{
    return ATOM_ID{l_next_id};
}

void CDB_ATOM_NODE::reset_next_id(ATOM_ID next_id)
{
    l_next_id = std::max(index_of(next_id), 1U);
}

bool CDB_ATOM_NODE::is_modifiable() const
{
    return m_netlist->is_modifiable();
}

bool CDB_ATOM_NODE::is_journaled() const
{
    if (!m_netlist->is_in_design())
        return false;
    if (!CDB_JOURNAL::get().is_recording()) {
        CDB_JOURNAL::get().note_unrecorded();
        return false;
    }
    // Every edit of the design's state is recorded, and so passes here, whichever command made it: a read-only
    // partition keeps what was stored of it.
    if (!m_netlist->is_modifiable())
        throw CDB_READ_ONLY_ERROR("Node {} is inside a read-only partition", get_string_hpath());
    m_netlist->m_is_in_journal = true;
    return true;
}

void CDB_ATOM_NODE::notify_changed()
{
    if (m_live && m_netlist->is_in_design())
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_atom_changed, *this);
}

void CDB_ATOM_NODE::copy_contents_from(const CDB_ATOM_NODE& other)
{
    m_location = other.m_location;
    m_eplace = other.m_eplace;
    m_bits = other.m_bits;
    m_parameters = other.m_parameters;
    m_metadata = other.m_metadata;
    for (const CDB_ATOM_OTERM* oterm : other.m_oterms)
        create_output_term(oterm->m_port, oterm->m_index, oterm->m_name);
    for (const CDB_ATOM_ITERM* iterm : other.m_iterms) {
        CDB_ATOM_ITERM* copy = create_input_term(iterm->m_port, iterm->m_index);
        copy->m_tie = iterm->m_tie;
        copy->m_inverted = iterm->m_inverted;
        copy->m_global = iterm->m_global;
    }
    if (m_box)
        m_box->copy_port_names_from(*other.m_box);
}

// Name

std::string CDB_ATOM_NODE::get_string_hpath() const
{
    return m_name->get_short_hpath();
}

void CDB_ATOM_NODE::set_instance_name(HDB_INSTANCE_NAME* name)
{
    MSG_ASSERT(name != nullptr);
    for (CDB_ATOM_OTERM* oterm : m_oterms)
        if (oterm->m_name == m_name)
            oterm->set_instance_name(name);
    store_name(name);
}

void CDB_ATOM_NODE::store_name(HDB_INSTANCE_NAME* name)
{
    if (name == m_name)
        return;
    if (is_journaled())
        CDB_JOURNAL::get().record([this, old = m_name] { store_name(old); });

    const bool is_listed_port = m_live && is_port();
    if (is_listed_port)
        m_netlist->list_port(this, false);
    m_name = name;
    if (is_listed_port)
        m_netlist->list_port(this, true);
    notify_changed();
}

// Kind

ATOM_MODE CDB_ATOM_NODE::get_mode() const
{
    if (!is_ff())
        return ATOM_MODE::NONE;
    const int64_t* mode = find_value(m_parameters, ATOM_PARAMETER::PHYS_IMPL);
    return mode ? static_cast<ATOM_MODE>(*mode) : ATOM_MODE::ALE_FF;
}

bool CDB_ATOM_NODE::is_route_register() const
{
    return !is_block_gid(m_location) && get_mode() == ATOM_MODE::DEV_PHYS_IMPL_HIPI;
}

// Terminals

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(INPUT_PORT port, int index) const
{
    return find_terminal(m_iterms, m_terminal_index ? &m_terminal_index->inputs : nullptr, port, index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(OUTPUT_PORT port, int index) const
{
    return find_terminal(m_oterms, m_terminal_index ? &m_terminal_index->outputs : nullptr, port, index);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_source_of(INPUT_PORT port, int index) const
{
    const CDB_ATOM_ITERM* iterm = get_input_term_by_type(port, index);
    return iterm ? iterm->get_source() : nullptr;
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(INPUT_PORT port, int index)
{
    if (CDB_ATOM_ITERM* existing = get_input_term_by_type(port, index))
        return existing;
    MSG_ASSERT(index >= 0 && index <= MAX_TERMINALS && std::ssize(m_iterms) <= MAX_TERMINALS);

    CDB_ATOM_ITERM& iterm = m_iterm_storage.emplace_front(CDB_ATOM_ITERM());
    iterm.m_node = this;
    iterm.m_port = port;
    iterm.m_index = static_cast<uint16_t>(index);
    iterm.m_slot = static_cast<uint16_t>(m_iterms.size());
    m_iterms.push_back(&iterm);
    index_terminals();
    notify_changed();
    return &iterm;
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::create_output_term(OUTPUT_PORT port, int index, HDB_INSTANCE_NAME* name)
{
    if (CDB_ATOM_OTERM* existing = get_output_term_by_type(port, index))
        return existing;
    MSG_ASSERT(index >= 0 && index <= MAX_TERMINALS && std::ssize(m_oterms) <= MAX_TERMINALS);

    CDB_ATOM_OTERM& oterm = m_oterm_storage.emplace_front(CDB_ATOM_OTERM());
    oterm.m_node = this;
    oterm.m_port = port;
    oterm.m_index = static_cast<uint16_t>(index);
    oterm.m_slot = static_cast<uint16_t>(m_oterms.size());
    if (!name)
        name = m_oterms.empty() ? m_name : name_further_output(*this, oterm);
    oterm.m_name = name;
    m_oterms.push_back(&oterm);
    index_terminals();
    notify_changed();
    return &oterm;
}

void CDB_ATOM_NODE::set_ordered_input_term(int index, CDB_ATOM_ITERM* iterm)
{
    MSG_ASSERT(index >= 0 && index <= get_ordered_input_count() && (iterm || index < get_ordered_input_count()));
    if (!iterm) {
        CDB_ATOM_ITERM* deleted = m_iterms[static_cast<size_t>(index)];
        MSG_ASSERT(!deleted->is_connected());
        if (is_journaled())
            CDB_JOURNAL::get().record([this, index, deleted] { set_ordered_input_term(index, deleted); });
        m_iterms.erase(m_iterms.begin() + index);
    } else {
        MSG_ASSERT(iterm->m_node == this && std::ranges::find(m_iterms, iterm) == m_iterms.end());
        // An input of the same port made since the deletion cannot have kept a connection through its undo.
        if (CDB_ATOM_ITERM* newer = get_input_term_by_type(iterm->m_port, iterm->m_index)) {
            MSG_ASSERT(!newer->is_connected());
            std::erase(m_iterms, newer);
        }
        m_iterms.insert(m_iterms.begin() + std::min(index, get_ordered_input_count()), iterm);
    }
    reindex_inputs();
    notify_changed();
}

void CDB_ATOM_NODE::reindex_inputs()
{
    for (size_t slot = 0; slot < m_iterms.size(); ++slot)
        m_iterms[slot]->m_slot = static_cast<uint16_t>(slot);
    if (m_terminal_index) {
        m_terminal_index->inputs.clear();
        index_new_terminals(m_iterms, m_terminal_index->inputs);
    }
}

void CDB_ATOM_NODE::index_terminals()
{
    if (!m_terminal_index && m_iterms.size() + m_oterms.size() > MAX_SCANNED_TERMINALS)
        m_terminal_index = std::make_unique<TERMINAL_INDEX>();
    if (m_terminal_index) {
        index_new_terminals(m_iterms, m_terminal_index->inputs);
        index_new_terminals(m_oterms, m_terminal_index->outputs);
    }
}

void CDB_ATOM_NODE::drop_last_terminal(bool is_output)
{
    const auto drop = [](auto& terminals, auto* table) {
        if (table)
            table->erase(terminal_key(terminals.back()->m_port, terminals.back()->m_index));
        terminals.pop_back();
    };
    if (is_output)
        drop(m_oterms, m_terminal_index ? &m_terminal_index->outputs : nullptr);
    else
        drop(m_iterms, m_terminal_index ? &m_terminal_index->inputs : nullptr);
    notify_changed();
}

bool CDB_ATOM_NODE::has_fanin(CDB_TRAVERSE traverse) const
{
    return std::any_of(m_iterms.begin(), m_iterms.end(),
                       [traverse](const CDB_ATOM_ITERM* iterm) { return iterm->get_source(traverse) != nullptr; });
}

bool CDB_ATOM_NODE::has_fanout(CDB_TRAVERSE traverse) const
{
    return std::any_of(m_oterms.begin(), m_oterms.end(),
                       [traverse](const CDB_ATOM_OTERM* oterm) { return oterm->has_fanout(traverse); });
}

size_t CDB_ATOM_NODE::get_number_of_fanout(CDB_TRAVERSE traverse) const
{
    size_t count = 0;
    for (const CDB_ATOM_OTERM* oterm : m_oterms)
        count += oterm->fanout(traverse).size();
    return count;
}

// Configuration

int64_t CDB_ATOM_NODE::get_parameter(ATOM_PARAMETER parameter) const
{
    if (const int64_t* value = find_value(m_parameters, parameter))
        return *value;
    const CDB_PARAMETER_DEFINITION* definition = CDB_ATOM_DEFINITION::of(m_type).find_parameter(parameter);
    return definition ? definition->default_value : 0;
}

bool CDB_ATOM_NODE::has_parameter(ATOM_PARAMETER parameter) const
{
    return find_value(m_parameters, parameter) != nullptr;
}

void CDB_ATOM_NODE::set_parameter(ATOM_PARAMETER parameter, int64_t value)
{
    store_parameter(parameter, value);
}

void CDB_ATOM_NODE::clear_parameter(ATOM_PARAMETER parameter)
{
    store_parameter(parameter, std::nullopt);
}

void CDB_ATOM_NODE::store_parameter(ATOM_PARAMETER parameter, std::optional<int64_t> value)
{
    const int64_t* stored = find_value(m_parameters, parameter);
    const std::optional<int64_t> old = stored ? std::optional(*stored) : std::nullopt;
    // Writing TAINT_ID has no other purpose than to be heard.
    if (value == old && parameter != ATOM_PARAMETER::TAINT_ID)
        return;
    if (is_journaled())
        CDB_JOURNAL::get().record([this, parameter, old] { store_parameter(parameter, old); });

    auto position = position_of(m_parameters, parameter);
    if (old)
        position = m_parameters.erase(position);
    if (value)
        m_parameters.emplace(position, parameter, *value);
    notify_changed();
}

bool CDB_ATOM_NODE::bit_is_legal(ATOM_BIT bit) const
{
    if (is_lcell() && bit == ATOM_BIT::VIRTUAL_IO && CUT_LCELL_UTIL::is_arithmetic(this))
        return false;
    return CDB_ATOM_DEFINITION::of(m_type).has_bit(bit);
}

void CDB_ATOM_NODE::set_bit(ATOM_BIT bit, bool value)
{
    if (test_bit(bit) == value)
        return;
    if (is_journaled())
        CDB_JOURNAL::get().record([this, bit, value] { set_bit(bit, !value); });
    m_bits ^= uint64_t{1} << enum_number(bit);
    notify_changed();
}

std::string_view CDB_ATOM_NODE::get_metadata(std::string_view key) const
{
    const std::string* value = find_value(m_metadata, key);
    return value ? std::string_view(*value) : std::string_view();
}

void CDB_ATOM_NODE::set_metadata(std::string_view key, std::string value)
{
    const METADATA old(key, get_metadata(key));
    if (value == old.second)
        return;
    if (is_journaled())
        CDB_JOURNAL::get().record([this, old] { set_metadata(old.first, old.second); });

    auto position = position_of(m_metadata, old.first);
    if (!old.second.empty())
        position = m_metadata.erase(position);
    if (!value.empty())
        m_metadata.emplace(position, old.first, std::move(value));
    notify_changed();
}

// Placement

void CDB_ATOM_NODE::set_location_index(GID location)
{
    if (location == m_location)
        return;
    if (is_journaled())
        CDB_JOURNAL::get().record([this, old = m_location] { set_location_index(old); });
    const GID old = std::exchange(m_location, location);
    if (m_live && m_netlist->is_in_design())
        CDB_OBSERVER::notify(&CDB_OBSERVER::on_atom_moved, *this, old);
}
