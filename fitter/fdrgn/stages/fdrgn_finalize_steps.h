#pragma once

#include "platform/core/ids.h"

#include <unordered_set>

class CDB_ATOM_ITERM;
class CDB_RE_ROUTING_MODIFIER;
class FITCC_ENV;

// The larger steps of the finalize stage, each in a file of its own.

/// Turns the chip routing into constraints for the router's hold fix-up: it keeps what must stay, and leaves virtual
/// records where the fix-up may choose again.
void spar_preamble();

using FDRGN_ITERM_SET = std::unordered_set<const CDB_ATOM_ITERM*>;

/// One net of that. Where only unfiltered sinks lie below, it takes fabric registers off the tree and removes the
/// elements of the general fabric.
void merge_routing_tree_at_routing_registers(CDB_RE_ROUTING_MODIFIER& modifier, RECORD_ID root,
                                             const FDRGN_ITERM_SET& filtered);

/// Removes the sector clock gates that drive nothing, with the logic that feeds only them.
bool final_cleanup_sweeping(FITCC_ENV* env);

/// Routes the connections that lack a route, and touches no other. A failure stops the process.
bool reroute_eco_connections();

/// Under fdrgn_verify_incremental_dat, stops the process unless a rebuild gives the timing that the incremental updates
/// gave.
void verify_incremental_dat(FITCC_ENV* env);

/// Fills the timing report's summary panels, and links it into the compilation report.
void fdrgn_finalize_create_sta_reports();
