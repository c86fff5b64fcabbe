#pragma once

#include "fitter/ftcl/reports/failure_stats.h"
#include "fitter/ftcl/reports/query_tables.h"

class CDB_ATOM_OTERM;

// The steps that every placement search is made of: try a location, score it, or count why it failed.

/// Input setup, input hold, output setup, output hold; TIME_UNSET where none is known.
using FTCL_ECO_SLACKS = decltype(FTCL_ECO_PLACEMENT_CANDIDATE::got_slacks);

/// The score of an unplaced node, and of an illegal location.
constexpr int FTCL_ECO_ILLEGAL_SLACK = INT_MIN;

/// The setting ftcl_debug_place_node, as it was when first asked for.
bool ftcl_eco_debug_place_node();

// These move the node and then legalize, or only check the placement. After a failure the node may be anywhere: the
// caller restores a checkpoint.

VCM_FIND_LOC_RESULT ftcl_eco_move_to_xy(CDB_ATOM_NODE* node, XY tile, bool legalize);
/// NONE changes nothing, and gives the status SUCCESS without a location.
VCM_FIND_LOC_RESULT ftcl_eco_place_at_location(CDB_ATOM_NODE* node, GID gid, bool legalize);

/// The output that carries the node's value; null when it has no output.
CDB_ATOM_OTERM* ftcl_eco_get_data_oterm(const CDB_ATOM_NODE* node);
FTCL_ECO_SLACKS ftcl_eco_get_node_slacks(const CDB_ATOM_NODE* node);
/// The smallest of the four.
int ftcl_eco_get_node_slack(const CDB_ATOM_NODE* node);
/// By the worst slack, but by setup alone once neither has a violation. A tie is not better.
bool ftcl_eco_is_better_placement(const FTCL_ECO_PLACEMENT_CANDIDATE& best,
                                  const FTCL_ECO_PLACEMENT_CANDIDATE& candidate);

/// Why `tile` failed, where the result is a clock legality failure.
FTCL_ECO_CLOCK_FAILURE ftcl_eco_get_clock_failure(const CDB_ATOM_NODE* node, const VCM_FIND_LOC_RESULT& result,
                                                  XY tile);
/// A success is not counted.
void ftcl_eco_count_failure(FTCL_ECO_PLACEMENT_FAILURE_STATS& stats, const CDB_ATOM_NODE* node,
                            const VCM_FIND_LOC_RESULT& result, XY tile);
/// Asks the editor for a site in that tile and counts a failure. Moves nothing; NONE when there is no site.
GID ftcl_eco_find_site(CDB_ATOM_NODE* node, XY tile, FTCL_ECO_PLACEMENT_FAILURE_STATS& stats);

/// "ECO: A legal location for ... is not found."
void ftcl_eco_post_no_legal_location(const CDB_ATOM_NODE* node);
/// The warning that a location text cannot be used.
void ftcl_eco_post_invalid_location(std::string_view node_name, std::string_view location);
