#pragma once

#include "platform/engines/mapper/watm_network.h"
#include "platform/netlist/cdb_atom_node.h"

#include <unordered_map>

enum class WATM_RESYN_TYPE {
    AREA_RECOVERY = 0,
    PURE_TIMING = 1,
    FSYN = 2, ///< With area recovery, but only merges LUTs and never takes one apart.
};

/// What the fitter knows about a logic cell or register beyond the netlist.
struct WATM_FIT_INFO {
    bool is_restricted = false;
    PICOSECONDS skew = 0;
    CDB_EPLACE_LOCATION location;
};
/// Only for atoms that differ from the default. It is never walked.
using WATM_FIT_INFO_MAP = std::unordered_map<const CDB_ATOM_NODE*, WATM_FIT_INFO>;

struct WATM_CHANGES {
    std::vector<CDB_ATOM_NODE*> created;
    /// Read by nothing but each other any more; the caller deletes them.
    std::vector<CDB_ATOM_NODE*> deleted;
    /// Cells that compute what they did, from other inputs.
    std::vector<CDB_ATOM_NODE*> modified;
};

/// The timing-driven mapper. It covers the plain logic cells of an unrouted netlist anew with six-input LUTs, and keeps
/// the function. It leaves alone restricted cells, chains, loops, clock logic and the boundaries of partitions.
class WATM_ENV {
public:
    explicit WATM_ENV(CDB_ATOM_NETLIST* top) : m_top(top) {}

    /// One line on the fitter's debug channel.
    void report_stats(std::string_view tag) const;

    /// Takes the logic, with the delays and slacks that the timer has now.
    void export_netlist(const WATM_FIT_INFO_MAP& fit_info);
    /// Whether it found a mapping that is faster, or as fast and smaller.
    bool resynthesize(WATM_RESYN_TYPE type);
    /// Writes that mapping into the netlist.
    WATM_CHANGES import_netlist();

private:
    CDB_ATOM_NETLIST* m_top;
    WATM_NETWORK m_exported;
    WATM_NETWORK m_mapped;
};

/// The setting watm_debug.
bool watm_debug_is_on();

/// What the load of a net is reckoned to add to each of its connections. Takes constant time.
PICOSECONDS watm_get_fanout_delay_penalty(const CDB_ATOM_OTERM* source);

/// The most logic cells on a path that passes nothing else. Loops are left out.
int watm_logic_depth(const CDB_ATOM_NETLIST& top);
