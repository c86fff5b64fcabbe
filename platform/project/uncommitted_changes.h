#pragma once

#include <cstdint>

// The changes of the loaded design that are not committed, which a command that replaces the design would drop. The
// host watches the design and counts them; every command that replaces it, the libraries' too, asks first.

struct QHD_CHANGE_WATCH {
    /// The nodes of the loaded design that differ from it as loaded or last committed; none without a design.
    int64_t (*count)();
    /// The same as last counted, with what was noted since: a plain read, which a handler of Ctrl-C may make.
    int64_t (*noted)();
    /// The design as it is now counts as the one loaded: what its load did to it after reading it is no change.
    void (*settle)();
};

void qhd_set_change_watch(const QHD_CHANGE_WATCH& watch);

int64_t qhd_uncommitted_changes();
int64_t qhd_noted_uncommitted_changes();
/// For a load that changes the design before a user can: once its steps are done.
void qhd_settle_loaded_design();

/// Refuses, as run_fit does, while the loaded design has such changes: a user commits or drops them first.
void qhd_require_no_uncommitted_changes();
