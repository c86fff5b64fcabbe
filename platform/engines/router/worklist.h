#pragma once

#include "platform/engines/router/route_net.h"
#include "platform/routing/cdb_re_routing.h"

#include <unordered_set>

/// Turns what was asked for into jobs. It takes out of the chip routing whatever is wrong or in the way, so that
/// negotiation only has to add branches.
class ROUTE_WORKLIST {
public:
    ROUTE_WORKLIST(CDB_CHIP_DB_ENTRY& chip, const VODAZ::IR_PARAMS& params);

    /// Keeps the route if it is complete.
    void add(CDB_ATOM_ITERM* sink);
    /// Keeps the route only if it is read-only.
    void add_anew(CDB_ATOM_ITERM* sink);

    /// Clears the way for all that was added, and sites the route registers that fit on the routes that stay.
    std::vector<ROUTE_JOB> take_jobs();
    /// The clock inputs of the route registers on the added connections that have changed their site since.
    std::vector<CDB_ATOM_ITERM*> clocks_of_moved_registers() const;

private:
    void vacate(GID element);
    void list(CDB_ATOM_ITERM* sink);
    void make_job(CDB_ATOM_ITERM* sink);
    std::vector<GID> vias_of(const CDB_ATOM_ITERM* sink, RECORD_ID leaf) const;
    void free_stranded_register(CDB_ATOM_ITERM* sink, RECORD_ID leaf);
    void clear_way_for_listed();
    void clear_driver(const CDB_ATOM_OTERM* driver);
    void clear_element(GID element);
    void site_registers();

    CDB_CHIP_DB_ENTRY& m_chip;
    CDB_RE_ROUTING& m_routing;
    CDB_RE_ROUTING_MODIFIER m_modifier;
    bool m_places_registers;

    /// Every sink that was added or taken on, and whether it has become a job.
    std::vector<CDB_ATOM_ITERM*> m_listed;
    std::unordered_map<const CDB_ATOM_ITERM*, bool> m_is_job;
    size_t m_cleared_count = 0;
    std::unordered_set<const CDB_ATOM_OTERM*> m_cleared_drivers;
    /// The route registers on their way, each after those before it, with the site that it had.
    std::vector<std::pair<CDB_ATOM_NODE*, GID>> m_registers;
    std::unordered_set<const CDB_ATOM_NODE*> m_known_registers;
    std::vector<ROUTE_JOB> m_jobs;
};
