#include "platform/project/failed_calls.h"

#include "platform/core/scope_guard.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/project/qhd_design.h"
#include "platform/tcl/package.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

const QHD_PARTIAL_FAILURE PARTIAL_FAILURES[] = {
    // A script of the user's, whose commands each stand by themselves as if typed: what those before the one that
    // failed did stays.
    {.words = {"capture_messages"}, .keeps_all = true},
    {.words = {"foreach_in_collection"}, .keeps_all = true},
    {.words = {"eco", "process_script"}, .keeps_all = true},
    // Stagebench's walk stores each stage as it goes, and its placement keeps what the passes before a failing one
    // placed, so that the rest can be placed by hand.
    {.words = {"fitx_commit_stage"}, .keeps_all = true},
    {.words = {"fitx_place_unplaced_auto"}, .keeps_all = true},
    // A fit replaces the loaded design as it begins, and one that fails leaves none. It stores the snapshot of each
    // stage that it finishes, and keeps the final one of the last fit until it stores its own.
    {.words = {"run_fit"}, .may_unload = true, .may_store_stages = true},
    // So does a load, with the design that it replaces.
    {.words = {"create_fitter_netlist"}, .may_unload = true},
    {.words = {"eco", "load_design"}, .may_unload = true},
    {.words = {"eco_load_design"}, .may_unload = true},
    {.words = {"fitx_load_stage"}, .may_unload = true},
};

// The design as an outermost call began, and the journal kept recording for it where nothing else had it record.
// Where something did, as an editing session does, it records already, and a session of this one's would move the
// point where the last of theirs forgets the history.
struct STARTED {
    const QHD_DESIGN* design = nullptr;
    CHECKPOINT_ID checkpoint = 0;
    std::optional<CDB_JOURNAL::SESSION> recording;
};

// One for each call under way that is the outermost one, of a script that a call runs inside another; held in place,
// since nothing here may allocate. Calls deeper than that are not taken back.
std::array<STARTED, 16> l_started;
size_t l_depth = 0;

void begin_call() noexcept
{
    if (l_depth++ >= l_started.size())
        return;
    STARTED& started = l_started[l_depth - 1];
    started.design = QHD_DESIGN::get();
    if (!started.design)
        return;
    started.checkpoint = CDB_JOURNAL::get().get_checkpoint();
    if (!CDB_JOURNAL::get().is_recording())
        started.recording.emplace();
}

// Only into the design that the call began with, and as far as the journal still leads back.
void end_call(const ATCL_ENDED_CALL& ended) noexcept
{
    if (l_depth == 0 || l_depth-- > l_started.size())
        return;
    STARTED& started = l_started[l_depth];
    // The recording ends after the restore, which needs what it recorded.
    const SCOPE_GUARD done([&started] {
        started.recording.reset();
        started.design = nullptr;
    });
    CDB_JOURNAL& journal = CDB_JOURNAL::get();
    const QHD_PARTIAL_FAILURE* partial = qhd_partial_failure(ended.words);
    if (ended.code != TCL_ERROR || !started.design || QHD_DESIGN::get() != started.design ||
        (partial && partial->keeps_all) || !journal.can_restore(started.checkpoint) ||
        !journal.has_changes_since(started.checkpoint))
        return;
    try {
        journal.restore(started.checkpoint);
    } catch (...) {
        // What could not be taken back stays, as it would without the journal.
    }
}

[[maybe_unused]] const bool l_is_installed = [] {
    atcl_set_call_rollback({.begin = begin_call, .end = end_call});
    return true;
}();

} // namespace

const QHD_PARTIAL_FAILURE* qhd_partial_failure(std::span<Tcl_Obj* const> words)
{
    for (const QHD_PARTIAL_FAILURE& partial : PARTIAL_FAILURES) {
        const bool matches = partial.words.size() <= words.size() &&
                             std::ranges::equal(partial.words, words.first(partial.words.size()), {}, {},
                                                [](Tcl_Obj* word) { return std::string_view(Tcl_GetString(word)); });
        if (matches)
            return &partial;
    }
    return nullptr;
}
