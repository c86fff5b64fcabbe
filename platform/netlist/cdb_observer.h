#pragma once

#include "platform/core/ids.h"

#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
struct CDB_ATOM_LOGICAL_PORT;

/// Hears every change of the current design for as long as it lives, undone changes included. Netlists that are not
/// linked into the design, and the routing of partitions, are silent.
///
/// A call comes after its change, often in the middle of a larger edit: note what is stale and look later.
class CDB_OBSERVER {
public:
    CDB_OBSERVER();
    virtual ~CDB_OBSERVER();
    CDB_OBSERVER(const CDB_OBSERVER&) = delete;
    CDB_OBSERVER& operator=(const CDB_OBSERVER&) = delete;

    virtual void on_atom_added(CDB_ATOM_NODE&) {}
    virtual void on_atom_removed(CDB_ATOM_NODE&) {}
    /// Its parameters, mask, mode, bits, name or set of terminals changed.
    virtual void on_atom_changed(CDB_ATOM_NODE&) {}
    virtual void on_atom_moved(CDB_ATOM_NODE&, GID /*old_location*/) {}
    /// Its local source, tie, inversion or global mark changed. It may be a terminal of a box or boundary port.
    virtual void on_connection_changed(CDB_ATOM_ITERM&, CDB_ATOM_OTERM* /*old_local_source*/) {}
    /// The chip routing changed in the tree rooted at this port. A move between trees reports both.
    virtual void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& /*root*/) {}
    /// Netlists were linked, unlinked or destroyed, or the routing was replaced whole. Pointers may dangle.
    virtual void on_design_replaced() {}

    /// For the databases: calls `event` on each observer, oldest first.
    template <class... PARAMETERS, class... ARGUMENTS>
    static void notify(void (CDB_OBSERVER::*event)(PARAMETERS...), ARGUMENTS&&... arguments)
    {
        for (CDB_OBSERVER* observer : all())
            (observer->*event)(arguments...);
    }

private:
    static std::vector<CDB_OBSERVER*>& all();
};
