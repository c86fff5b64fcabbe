#include "platform/engines/editor/vcm_change_log.h"

#include "platform/core/debug_channel.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <map>
#include <unordered_set>

using KIND = VCM_CHANGE::KIND;

namespace {

/// The design as an editor left it with nothing pending: it has no unfinished work for an editor of the same state,
/// until anything at all changes. The next editor then starts without searching the whole design for it.
class FINISHED_DESIGN : private CDB_OBSERVER {
public:
    static FINISHED_DESIGN& get()
    {
        static auto* const finished = new FINISHED_DESIGN;
        return *finished;
    }

    void remember(const CDB_CHIP_DB_ENTRY& chip, bool is_placed, bool is_routed)
    {
        m_chip = &chip;
        m_is_placed = is_placed;
        m_is_routed = is_routed;
    }

    bool is(const CDB_CHIP_DB_ENTRY& chip, bool is_placed, bool is_routed) const
    {
        return m_chip == &chip && m_is_placed == is_placed && m_is_routed == is_routed;
    }

private:
    void forget() { m_chip = nullptr; }

    void on_atom_added(CDB_ATOM_NODE&) override { forget(); }
    void on_atom_removed(CDB_ATOM_NODE&) override { forget(); }
    void on_atom_changed(CDB_ATOM_NODE&) override { forget(); }
    void on_atom_moved(CDB_ATOM_NODE&, GID) override { forget(); }
    void on_connection_changed(CDB_ATOM_ITERM&, CDB_ATOM_OTERM*) override { forget(); }
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT&) override { forget(); }
    void on_design_replaced() override { forget(); }

    const CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    bool m_is_placed = false;
    bool m_is_routed = false;
};

MSG_DEBUG_CHANNEL& debug()
{
    return MSG_DEBUG_CHANNEL::get("VCM");
}

} // namespace

struct VCM_CHANGE_LOG::HISTORY {
    struct MODIFIED {
        CDB_ATOM_NODE* atom;
        bool was_created;
    };

    std::vector<VCM_CHANGE> changes;
    size_t first_pending = 0;
    std::vector<MODIFIED> modified;
    std::unordered_set<const CDB_ATOM_NODE*> is_modified;

    /// Returns whether this is the first change of its atom.
    bool push(const VCM_CHANGE& change)
    {
        changes.push_back(change);
        if (!change.atom || !is_modified.insert(change.atom).second)
            return false;
        modified.push_back({change.atom, change.kind == KIND::ADDED});
        return true;
    }

    void pop(bool was_first_change)
    {
        changes.pop_back();
        if (was_first_change) {
            is_modified.erase(modified.back().atom);
            modified.pop_back();
        }
    }
};

VCM_CHANGE_LOG::VCM_CHANGE_LOG(const CDB_CHIP_DB_ENTRY& chip, bool is_placed, bool is_routed)
    : m_chip(chip), m_is_placed(is_placed), m_is_routed(is_routed)
{
    history();
}

// What a restore brings back need not be this editor's to finish: it may be what an earlier one left.
VCM_CHANGE_LOG::~VCM_CHANGE_LOG()
{
    if (m_history && m_history->first_pending == m_history->changes.size() && !m_has_seen_restore)
        FINISHED_DESIGN::get().remember(m_chip, m_is_placed, m_is_routed);
}

VCM_CHANGE_LOG::HISTORY& VCM_CHANGE_LOG::history()
{
    if (!m_history) {
        m_history = std::make_shared<HISTORY>();
        note_unfinished_work();
    }
    return *m_history;
}

// These entries are not journaled: no restore can lead to a state in which they were not true.
void VCM_CHANGE_LOG::note_unfinished_work()
{
    if (!m_is_placed)
        return;
    if (FINISHED_DESIGN::get().is(m_chip, m_is_placed, m_is_routed)) {
        debug().print(MSG_DEBUG_LEVEL, "Editor: the design is as the last editor finished it");
        return;
    }
    debug().print(MSG_DEBUG_LEVEL, "Editor: looking through the whole design for unfinished work");
    for (CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes()) {
        const bool may_wait = atom->is_route_register() && !m_is_routed;
        if (atom->needs_site() && !atom->is_placed() && !may_wait)
            m_history->push({KIND::MOVED, atom});
    }
    if (!m_is_routed)
        return;

    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    for (CDB_ATOM_ITERM* sink : route_find_unrouted(routing, *m_chip.get_atom_netlist()))
        m_history->push({KIND::CHECK_ROUTE, nullptr, sink});
    for (size_t index = 0; index < routing.capacity(); ++index) {
        const RECORD_ID record{static_cast<int32_t>(index)};
        if (!routing.is_live(record) || !routing.is_sink(record))
            continue;
        const CDB_ATOM_ITERM* sink = routing.get_iterm(record);
        if (!sink || !route_is_needed(sink))
            m_history->push({KIND::CHECK_ROUTE, nullptr, routing.get_port(record)});
    }
}

void VCM_CHANGE_LOG::note(const VCM_CHANGE& change)
{
    if (CDB_JOURNAL::get().is_restoring()) {
        m_has_seen_restore = true;
        return;
    }
    HISTORY& log = history();
    if (log.changes.size() > log.first_pending && log.changes.back() == change)
        return;
    const bool is_first_change = log.push(change);
    CDB_JOURNAL::get().record([log = m_history, is_first_change] { log->pop(is_first_change); });
}

std::span<const VCM_CHANGE> VCM_CHANGE_LOG::get_pending()
{
    const HISTORY& log = history();
    return std::span(log.changes).subspan(log.first_pending);
}

void VCM_CHANGE_LOG::mark_implemented()
{
    HISTORY& log = history();
    const size_t before = std::exchange(log.first_pending, log.changes.size());
    if (before != log.first_pending)
        CDB_JOURNAL::get().record([log = m_history, before] { log->first_pending = before; });
}

VCM_MODIFIED_ATOMS VCM_CHANGE_LOG::get_modified_atoms()
{
    VCM_MODIFIED_ATOMS atoms;
    for (const auto& [atom, was_created] : history().modified) {
        if (atom->is_live())
            atoms.modified.push_back(atom);
        if (atom->is_live() && was_created)
            atoms.created.push_back(atom);
        if (!atom->is_live() && !was_created)
            atoms.deleted.push_back(atom);
    }
    return atoms;
}

VCM_RESTORE_RESULT VCM_CHANGE_LOG::restore(uint64_t checkpoint)
{
    std::vector<CDB_ATOM_NODE*> toggled;
    m_toggled = &toggled;
    CDB_JOURNAL::get().restore(checkpoint);
    m_toggled = nullptr;

    // An atom that came and went an even number of times is as it was.
    std::map<ATOM_ID, CDB_ATOM_NODE*> changed;
    for (CDB_ATOM_NODE* atom : toggled) {
        if (!changed.emplace(atom->get_id(), atom).second)
            changed.erase(atom->get_id());
    }
    VCM_RESTORE_RESULT result;
    for (const auto& [id, atom] : changed)
        (atom->is_live() ? result.created_atoms : result.deleted_atoms).push_back(atom);
    return result;
}

void VCM_CHANGE_LOG::on_atom_added(CDB_ATOM_NODE& atom)
{
    if (m_toggled)
        m_toggled->push_back(&atom);
    note({KIND::ADDED, &atom});
}

void VCM_CHANGE_LOG::on_atom_removed(CDB_ATOM_NODE& atom)
{
    if (m_toggled)
        m_toggled->push_back(&atom);
    note({KIND::REMOVED, &atom, {}, atom.get_location_index()});
}

void VCM_CHANGE_LOG::on_atom_changed(CDB_ATOM_NODE& atom)
{
    note({KIND::CONFIGURED, &atom});
}

void VCM_CHANGE_LOG::on_atom_moved(CDB_ATOM_NODE& atom, GID old_location)
{
    note({KIND::MOVED, &atom, {}, old_location});
}

void VCM_CHANGE_LOG::on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM* old_local_source)
{
    note({KIND::CONNECTION, iterm.get_my_node(), &iterm});
    // A fabric register that loses a sink may have to move, or have nothing left to sit on.
    if (old_local_source && old_local_source->get_my_node()->is_route_register())
        note({KIND::CONFIGURED, old_local_source->get_my_node()});
}

void VCM_CHANGE_LOG::on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root)
{
    if (m_own_routing == 0)
        note({KIND::CHECK_ROUTE, nullptr, root});
}

void VCM_CHANGE_LOG::on_design_replaced()
{
    m_history.reset();
}
