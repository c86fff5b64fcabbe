#include "platform/project/uncommitted_changes.h"

#include "platform/core/user_error.h"

namespace {

QHD_CHANGE_WATCH l_watch{};
QHD_EDIT_SESSION l_session{};

} // namespace

void qhd_set_change_watch(const QHD_CHANGE_WATCH& watch)
{
    l_watch = watch;
}

bool qhd_has_change_watch()
{
    return l_watch.count != nullptr;
}

int64_t qhd_uncommitted_changes()
{
    return l_watch.count ? l_watch.count() : 0;
}

int64_t qhd_noted_uncommitted_changes()
{
    return l_watch.noted ? l_watch.noted() : 0;
}

void qhd_settle_loaded_design()
{
    if (l_watch.settle)
        l_watch.settle();
}

void qhd_require_no_uncommitted_changes()
{
    if (qhd_uncommitted_changes() > 0)
        throw USER_ERROR("The loaded design has changes: commit them, or drop them with delete_fitter_netlist");
}

void qhd_set_edit_session(const QHD_EDIT_SESSION& session)
{
    l_session = session;
}

const char* qhd_session_committer()
{
    return l_session.committer ? l_session.committer() : nullptr;
}

std::optional<SNAPSHOT> qhd_session_snapshot()
{
    return l_session.named_snapshot ? l_session.named_snapshot() : std::nullopt;
}

void qhd_require_plain_store()
{
    if (const char* command = qhd_session_committer())
        throw USER_ERROR("The loaded design is being edited: store it with {}, which takes the steps that a store "
                         "of the stage alone would leave out",
                         command);
}
