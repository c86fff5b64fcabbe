#pragma once

#include "platform/timing/tdb_node.h"

#include <vector>

// A fabric register of the KR family is open for the length of its clock pulse, so late data may still pass. These work
// on the borrow database of TDB_MANAGER, and keep what each register borrows in its parameter TIME_BORROW as well.

/// Whether a fit may spend time on borrowing: the setting sta_allow_bafmax_run, on by default.
bool sta_check_if_allow_bafmax_run();
std::vector<TDB_CORNER> sta_get_default_timing_models(bool with_hold_only_corners);

/// What the register's present pulse lets it borrow; 0 for an atom that cannot borrow.
TDB_DELAYS sta_get_max_borrow(const CDB_ATOM_NODE* atom);

/// Lets each register that fails setup borrow what it lacks, as far as its pulse allows and the paths after it stay
/// no worse than those before.
void sta_compute_optimal_time_borrowing();
void sta_create_empty_borrow_db();
/// Lowers the register's stored value at that corner to what its pulse allows. Answers whether it changed.
bool sta_clip_borrow(CDB_ATOM_NODE* atom, TDB_CORNER corner);
