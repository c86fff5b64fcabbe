#pragma once

#include "platform/engines/mapper/watm_env.h"

/// The cells with each after those of them that feed it. Those on or behind a loop are left out.
std::vector<CDB_ATOM_NODE*> watm_sort_cells(const std::vector<CDB_ATOM_NODE*>& cells, CDB_TRAVERSE traverse);

/// The cells of the current design that may be remapped, one node for each, timed by the shared timer.
WATM_NETWORK watm_export_network(const CDB_ATOM_NETLIST& top, const WATM_FIT_INFO_MAP& fit_info);
