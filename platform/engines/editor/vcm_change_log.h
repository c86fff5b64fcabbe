#pragma once

#include "platform/engines/editor/vcm_results.h"
#include "platform/netlist/cdb_observer.h"

#include <span>

class CDB_CHIP_DB_ENTRY;

/// Something that `implement` has to look at. It says where to look, not what to do: by then it may be fine again.
struct VCM_CHANGE {
    enum class KIND {
        ADDED,
        REMOVED,
        CONFIGURED,
        MOVED,       ///< `site` is the one that it left.
        CONNECTION,  ///< The input `port` has another source or other flags.
        CHECK_ROUTE, ///< The routing of `port` may not be what the netlist wants.
        REROUTE,     ///< The input `port` is to be routed anew.
    };

    KIND kind;
    CDB_ATOM_NODE* atom = nullptr; ///< Null for the last two kinds, whose terminal may be gone.
    CDB_ATOM_LOGICAL_PORT port{};
    GID site = GID::NONE;

    bool operator==(const VCM_CHANGE&) const = default;
};

/// The editor's memory of what has changed. It is journaled with the design, so a restore brings back what was pending.
class VCM_CHANGE_LOG : private CDB_OBSERVER {
public:
    /// While one lives, routing changes are the editor's own and need no second look.
    class OWN_ROUTING {
    public:
        explicit OWN_ROUTING(VCM_CHANGE_LOG& log) : m_log(log) { ++m_log.m_own_routing; }
        ~OWN_ROUTING() { --m_log.m_own_routing; }

    private:
        VCM_CHANGE_LOG& m_log;
    };

    /// Starts with whatever is unplaced or unrouted in a design that should be placed or routed.
    VCM_CHANGE_LOG(const CDB_CHIP_DB_ENTRY& chip, bool is_placed, bool is_routed);
    /// One that leaves nothing pending spares the next one its search, until the design changes.
    ~VCM_CHANGE_LOG() override;

    void note(const VCM_CHANGE& change);
    /// Valid until the next change.
    std::span<const VCM_CHANGE> get_pending();
    void mark_implemented();

    VCM_MODIFIED_ATOMS get_modified_atoms();
    VCM_RESTORE_RESULT restore(uint64_t checkpoint);

private:
    struct HISTORY;

    void on_atom_added(CDB_ATOM_NODE& atom) override;
    void on_atom_removed(CDB_ATOM_NODE& atom) override;
    void on_atom_changed(CDB_ATOM_NODE& atom) override;
    void on_atom_moved(CDB_ATOM_NODE& atom, GID old_location) override;
    void on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM* old_local_source) override;
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root) override;
    void on_design_replaced() override;

    HISTORY& history();
    void note_unfinished_work();

    const CDB_CHIP_DB_ENTRY& m_chip;
    bool m_is_placed;
    bool m_is_routed;
    int m_own_routing = 0;
    bool m_has_seen_restore = false;
    /// Shared with the journal's undo actions, which outlive this editor when another is alive. Null after the design
    /// was replaced, until it is next needed.
    std::shared_ptr<HISTORY> m_history;
    /// During a restore: each atom that came or went.
    std::vector<CDB_ATOM_NODE*>* m_toggled = nullptr;
};
