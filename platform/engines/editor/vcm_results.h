#pragma once

#include "platform/core/enums/vcm_find_loc_status.h"
#include "platform/core/enums/vcm_sta_mode.h"
#include "platform/core/enums/vcm_status.h"
#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_logical_port.h"

#include <memory>
#include <utility>
#include <vector>

struct VCM_CONNECTION {
    CDB_ATOM_LOGICAL_PORT source;
    CDB_ATOM_LOGICAL_PORT destination;
    bool invert = false;
    bool global = false;
};

struct VCM_IMPLEMENT_ARGS {
    /// Let the router move other nets out of the way.
    bool aggressive_routability = false;
    /// Fill `VCM_RESULT::unrouted_iterms`.
    bool report_no_routes = false;
    /// Place the modified atoms that are unplaced, instead of failing.
    bool do_placement = false;
    /// Fail for any unplaced atom, modified or not.
    bool check_fully_placed = false;
    VODAZ::DELAY_BUDGETS delay_budgets;
    VODAZ::ROUTER_PRIORITIES router_priority;
    /// Connections whose delay should stay as it is, each with whether hold repair could mend it. The router moves no
    /// route that it was not asked to move unless `aggressive_routability` is set, which this list overrules.
    std::vector<std::pair<CDB_ATOM_ITERM*, bool>> preserve;
};

struct VCM_RESULT {
    VCM_IMPLEMENT_STATUS status = VCM_IMPLEMENT_STATUS::OK;
    /// The editor's timing mode at the time.
    VCM_IMPLEMENT_STA_MODE sta_mode = VCM_IMPLEMENT_STA_MODE::OFF;
    /// Null when it did not come to routing.
    std::shared_ptr<const VODAZ::IR_RESULT> ir_result;
    std::vector<CDB_ATOM_LOGICAL_PORT> unrouted_iterms;
    std::vector<CDB_ATOM_LOGICAL_PORT> rerouted_iterms;
    /// The atoms made since the last successful implementation that are still there.
    std::vector<ATOM_ID> created_atoms;

    bool is_ok() const { return status == VCM_IMPLEMENT_STATUS::OK; }
};

struct VCM_RESTORE_RESULT {
    std::vector<CDB_ATOM_NODE*> created_atoms; ///< Brought back.
    std::vector<CDB_ATOM_NODE*> deleted_atoms;
};

/// What has changed since the editor was made, in order of first change.
struct VCM_MODIFIED_ATOMS {
    std::vector<CDB_ATOM_NODE*> modified; ///< Live atoms, the created ones among them.
    std::vector<CDB_ATOM_NODE*> created;
    std::vector<CDB_ATOM_NODE*> deleted;
};

struct VCM_FIND_LOC_RESULT {
    GID gid = GID::NONE;
    VCM_FIND_LOC_STATUS status = VCM_FIND_LOC_STATUS::NO_EMPTY_LOCATION;
    /// OK unless `status` is IMPLEMENT.
    VCM_IMPLEMENT_STATUS implement_status = VCM_IMPLEMENT_STATUS::OK;

    bool is_success() const { return status == VCM_FIND_LOC_STATUS::SUCCESS && gid != GID::NONE; }
};
