#pragma once

#include "platform/core/files.h"
#include "platform/project/qhd_design.h"

#include <cstdint>

// Checks, after every call that a user makes, the facts that a user reads about the design, each against what does not
// share the code that claims it:
//
//     changes   A design that differs from the one that the load or the last commit left has changes counted.
//     unchanged A call that began with none counted and leaves the design as the load or the last commit left it
//               counts none.
//     restores  A call that said "Reverted to checkpoint N" leaves the design that checkpoint N had.
//     stores    What a new process reads from each snapshot that a call stored is the design that the call stored.
//     fits      A run_fit that stored a fit in place of a final snapshot warned of the changes it replaces exactly
//               where the design that a new process reads from that snapshot is not the one its fit recorded.
//     loads     A design that an editing session holds came from the snapshot that the session's load named, or has
//               changes counted.
//     read_only No partition that was read-only as the last load or commit left the design differs from what they
//               left of it.
//     failures  A call that failed leaves as they were whether a design is loaded and its checksum, the undo history
//               and the stores: it took all back, save what a command keeps by what it is for (failed_calls.h).
//
// They cost a checksum for each call, and a process for each call that stores, so they run only where the setting
// qhd_check_design_facts names them, as a list, or is on for all. A broken fact is an internal error that names the
// command. When they have run, the process says at its end how many calls of how many commands they followed.

/// Where the user's undo history stands. Checkpoint numbers count from 0 again in each history.
struct QHD_UNDO_POSITION {
    uint64_t history = 0;
    int checkpoint = 0;
};

/// Set by the library that keeps the user's undo history.
void qhd_set_undo_position(QHD_UNDO_POSITION (*position)());

/// For that library, where the part of the history of the command under way begins, once the command has given
/// what other commands changed a checkpoint of its own: that is no work of the command's.
void qhd_note_undo_start();

/// For the watch of changes, each time it takes the design as it is for the one loaded or committed.
void qhd_note_design_baseline();

/// For the commit, right after it wrote the design to that snapshot file: what the file must give back. The store's
/// own record tells which files a call wrote.
void qhd_note_stored_design(const FIO_PATH& path, const QHD_DESIGN& design);

/// For the commit, right before it writes a design that a fit made over the final snapshot at that path.
void qhd_note_final_replaced_by_fit(const FIO_PATH& path);
