#pragma once

#include "platform/engines/editor/vcm_change_log.h"

#include <map>
#include <set>

class CDB_RE_ROUTING_MODIFIER;

/// What a list of changes asks of placement and routing, worked out from the design as it is now. Everything is kept
/// in order of id, so that the result does not depend on the order of the edits.
class VCM_PENDING_WORK {
public:
    VCM_PENDING_WORK(CDB_CHIP_DB_ENTRY& chip, std::span<const VCM_CHANGE> changes);

    /// Changed atoms that need a site and have none; route registers only on request.
    std::vector<CDB_ATOM_NODE*> get_unplaced_atoms(bool with_route_registers) const;
    std::vector<ATOM_ID> get_created_atoms() const;

    /// Edits that no placement or routing could make acceptable.
    VCM_IMPLEMENT_STATUS check_edits() const;
    VCM_IMPLEMENT_STATUS check_placement() const;

    /// Erases the routing that nothing needs any more and routes the rest. The caller restores after a failure.
    void route(const VCM_IMPLEMENT_ARGS& args, VCM_RESULT& result);

private:
    void add(const VCM_CHANGE& change);
    void add_terminals_of(const CDB_ATOM_NODE* atom);
    void add_site(GID site);
    void add_input(CDB_ATOM_ITERM* iterm, bool must_reroute);
    void add_output(const CDB_ATOM_LOGICAL_PORT& port);

    VCM_IMPLEMENT_STATUS check_route_registers() const;
    VCM_IMPLEMENT_STATUS check_route_of(const CDB_ATOM_ITERM* sink) const;
    bool can_be_global(const CDB_ATOM_OTERM* driver) const;
    bool needs_work(CDB_ATOM_ITERM* sink) const;
    void erase_unwanted_routing();
    void call_router(const std::vector<CDB_ATOM_ITERM*>& sinks, const VCM_IMPLEMENT_ARGS& args, VCM_RESULT& result);

    CDB_CHIP_DB_ENTRY& m_chip;
    std::map<ATOM_ID, CDB_ATOM_NODE*> m_atoms;
    std::set<ATOM_ID> m_created;
    std::set<GID> m_sites;
    /// Inputs that may have or need a branch, and outputs that may have a tree that they should not have.
    std::set<CDB_ATOM_LOGICAL_PORT> m_inputs;
    std::set<CDB_ATOM_LOGICAL_PORT> m_outputs;
    std::set<CDB_ATOM_LOGICAL_PORT> m_must_reroute;
    bool m_changes_dont_touch_atom = false;
    bool m_changes_periphery = false;
};

/// The real sinks of the connections through an input, which may belong to a boundary or a route register.
std::vector<CDB_ATOM_ITERM*> vcm_sinks_behind(CDB_ATOM_ITERM* iterm);

/// Erases the branch that ends at an input, with the bare wires that only hung on it.
void vcm_erase_branch(CDB_RE_ROUTING_MODIFIER& modifier, const CDB_ATOM_LOGICAL_PORT& input);

VCM_IMPLEMENT_STATUS vcm_check_site(GID site);
