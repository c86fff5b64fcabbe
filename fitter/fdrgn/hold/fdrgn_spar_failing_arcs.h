#pragma once

#include "fitter/fdrgn/hold/fdrgn_spar_state.h"

class CDB_RE_ROUTING;

/// Whether it has a route of its own over general wires.
bool is_reroutable_iterm(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm);
/// Whether that route may be changed, and has a choice of wires.
bool is_hold_fixable_iterm(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm);
/// The interconnect edges of data paths whose inputs are reroutable, in order of id.
std::vector<const TDB_EDGE*> find_reroutable_edges(const SPAR_STATE& spar);

/// How to treat a failing arc, given its most recent record if it has one. None leaves it out of the iteration.
std::optional<ARC_STATE> choose_arc_state(bool fails_hold, const ARC_INFO* last, int iteration,
                                          const SPAR_SETTINGS& settings);

enum class FAILING_ARCS { RECORD, COUNT_ONLY };

/// Fills the arcs and the hold halo. Tells whether the design is hold-clean: whether no connection fails hold that
/// could be mended. Setup failures do not count.
bool populate_failing_arcs(SPAR_STATE& spar, FAILING_ARCS mode);

/// Records a connection that does not fail, but is rerouted with one that does.
ARC_INFO& add_affected_arc(SPAR_STATE& spar, CDB_ATOM_ITERM* iterm);
