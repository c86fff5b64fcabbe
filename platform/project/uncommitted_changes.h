#pragma once

#include "platform/core/enums/snapshot.h"

#include <cstdint>
#include <optional>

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
/// Whether anything watches: without the host, nothing counts changes.
bool qhd_has_change_watch();

int64_t qhd_uncommitted_changes();
int64_t qhd_noted_uncommitted_changes();
/// For a load that changes the design before a user can: once its steps are done.
void qhd_settle_loaded_design();

/// Refuses, as run_fit does, while the loaded design has such changes: a user commits or drops them first.
void qhd_require_no_uncommitted_changes();

/// A library whose session holds the loaded design and stores it with steps of its own, which a plain store of the
/// design would leave out.
struct QHD_EDIT_SESSION {
    /// The command that stores the design while such a session holds it; null when none does, or while that command is
    /// storing it.
    const char* (*committer)();
    /// The snapshot that the session's load named, while the session holds the design; none where it took the design
    /// that was loaded, whatever it was.
    std::optional<SNAPSHOT> (*named_snapshot)();
};

void qhd_set_edit_session(const QHD_EDIT_SESSION& session);
/// The command that stores the loaded design in the session that holds it; null where no session holds it.
const char* qhd_session_committer();
/// The snapshot that the load of the session that holds the design named; none where no session holds it or its
/// load named none.
std::optional<SNAPSHOT> qhd_session_snapshot();

/// Refuses a plain store of the loaded design while an edit session holds it, naming the command that stores it.
void qhd_require_plain_store();
