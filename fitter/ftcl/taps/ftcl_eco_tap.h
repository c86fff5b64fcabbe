#pragma once

#include "platform/core/ids.h"

#include <string>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

/// One requested tap. It names its port by id, since it outlives any edit of the netlist.
struct FTCL_ECO_TAP_CONNECTION {
    ATOM_ID port_id;
    std::string source_name;

    /// Null when the design no longer has the port.
    CDB_ATOM_NODE* find_port() const;
};

using FTCL_ECO_TAPS = std::vector<FTCL_ECO_TAP_CONNECTION>;

/// Whether the port is an output of the device, and not the input of a partition.
bool ftcl_eco_slk_is_periphery_tap(const CDB_ATOM_NODE* port);
/// Where the connection to the port ends: at the partition's box or at the output buffer. Null if nowhere.
CDB_ATOM_ITERM* ftcl_eco_slk_tap_end(const CDB_ATOM_NODE* port);
/// The registers that follow the port one by one, six at most.
std::vector<CDB_ATOM_NODE*> ftcl_eco_slk_pipeline_ffs_after_port(const CDB_ATOM_NODE* port);
