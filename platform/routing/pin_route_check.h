#pragma once

#include "platform/netlist/cdb_atom_logical_port.h"
#include "platform/netlist/cdb_observer.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;
class PLACE_DB;

/// Whether every driven input that the port map gives a pin has a route, whose last step is an element of the routing
/// graph. The periphery may lack one; everything else may not.
///
/// A design is large and an edit small, so after a check that passed the next one looks only at the terminals whose
/// pin or route can have changed since: those of the atoms that changed and of the blocks that they left or stand in,
/// and the sinks that each route tree that changed held. A source outside the block of its sink gives it no
/// pin but its own identity, so the sinks of a source that moved need no look of their own. What the notifications do
/// not cover makes it look at everything again: another design or placement, a black-boxed partition and the pins that
/// it gives, a tree whose root is no port.
class PIN_ROUTE_CHECK : private CDB_OBSERVER {
public:
    struct RESULT {
        bool passed = true;
        /// Those with a pin and no route among the terminals it looked at, the periphery's included.
        std::vector<const CDB_ATOM_ITERM*> unrouted;
        /// How many it looked at.
        size_t visited = 0;
    };

    /// The one that follows the current design.
    static PIN_ROUTE_CHECK& get();

    RESULT check(const CDB_CHIP_DB_ENTRY& chip);
    /// Looks at every terminal, and remembers nothing.
    static RESULT check_everything(const CDB_CHIP_DB_ENTRY& chip);

private:
    /// What the last check that passed saw; no chip when there is none.
    struct BASIS {
        const CDB_CHIP_DB_ENTRY* chip = nullptr;
        const PLACE_DB* placement = nullptr;
        const DEV_DEVICE* device = nullptr;
    };

    PIN_ROUTE_CHECK() = default;

    void on_atom_added(CDB_ATOM_NODE& atom) override;
    void on_atom_removed(CDB_ATOM_NODE& atom) override;
    void on_atom_changed(CDB_ATOM_NODE& atom) override;
    void on_atom_moved(CDB_ATOM_NODE& atom, GID old_location) override;
    void on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM* old_local_source) override;
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root) override;
    void on_design_replaced() override;

    static BASIS basis_of(const CDB_CHIP_DB_ENTRY& chip);
    bool can_follow(const CDB_CHIP_DB_ENTRY& chip) const;
    void note_atom(const CDB_ATOM_NODE& atom);
    void forget();
    RESULT check_everything_and_index(const CDB_CHIP_DB_ENTRY& chip);
    RESULT check_what_changed(const CDB_CHIP_DB_ENTRY& chip);
    void index_tree(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_LOGICAL_PORT& root);

    BASIS m_basis;
    bool m_is_untrackable = false;
    std::unordered_set<ATOM_ID> m_changed_atoms;
    std::unordered_set<GID> m_left_locations;
    std::unordered_set<CDB_ATOM_LOGICAL_PORT> m_changed_trees;
    /// The sinks that each tree held when it was last looked at, so that one taken out of it is looked at again.
    std::unordered_map<CDB_ATOM_LOGICAL_PORT, std::vector<CDB_ATOM_LOGICAL_PORT>> m_sinks_of_tree;
};
