#pragma once

#include "fitter/fdrgn/hold/fdrgn_parasitics_search.h"
#include "platform/routing/cdb_re_routing.h"

#include <unordered_set>

class QHD_DESIGN;
class QHD_PARTITION;

/// Hangs the wires that the search has suggested on the chip routing, as far as they may be used, and enters them in
/// the dangling wires of the partition that holds the whole connection.
class PARASITICS_APPLIER {
public:
    explicit PARASITICS_APPLIER(const QHD_DESIGN& design);

    /// Adds as many candidates as it takes. False when the failure is abandoned, or they are not enough.
    bool apply(const PARASITIC_FAILURE& failure);
    int get_wire_count() const { return m_wire_count; }

private:
    /// The candidates that are to be added, of those up to the first that covers the violation.
    struct CHOICE {
        std::vector<PTI_DANGLING_RE_DELAY> wires;
        bool is_sufficient = false;
    };

    QHD_PARTITION* find_owner(const CDB_ATOM_ITERM* iterm) const;
    std::optional<CHOICE> choose_wires(const PARASITIC_FAILURE& failure) const;
    bool is_available(const PTI_DANGLING_RE_DELAY& wire) const;
    bool has_room(RECORD_ID parent) const;

    const QHD_DESIGN& m_design;
    const CDB_CHIP_DB_ENTRY& m_chip;
    const CDB_RE_ROUTING& m_routing;
    CDB_RE_ROUTING_MODIFIER m_modifier;
    /// The elements that read-only partitions use.
    std::unordered_set<GID> m_frozen;
    int m_wire_count = 0;
};
