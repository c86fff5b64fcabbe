#include "host/flow/fit_session.h"

#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "host/design_guard.h"
#include "platform/core/user_error.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_terminals.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/project/design_checksum.h"
#include "platform/project/design_facts.h"
#include "platform/project/qhd_database.h"
#include "platform/project/uncommitted_changes.h"

#include <atomic>
#include <new>
#include <optional>
#include <set>

namespace {

// The nodes that the loaded design has told of changes to since it was loaded or committed: their cell, place,
// connections or routing. What run_fit changes is its own, and is not counted. Their number stands apart, and
// lock-free, since a handler of Ctrl-C reads it while a command runs.
std::set<ATOM_ID> l_changed_nodes;
std::atomic<int64_t> l_changed_count = 0;
static_assert(std::atomic<int64_t>::is_always_lock_free);
// The journal at the load or the last commit: its position, and its newest change then. Where that change is again the
// newest, and none was made without the journal, the design is as it was then, whatever the nodes told: an undo has
// taken back all that came after, and nothing before.
CHECKPOINT_ID l_baseline = 0;
std::optional<CHECKPOINT_ID> l_baseline_newest;

class EDIT_WATCH : private CDB_OBSERVER {
    void on_atom_added(CDB_ATOM_NODE& atom) override { note(atom.get_id()); }
    void on_atom_removed(CDB_ATOM_NODE& atom) override { note(atom.get_id()); }
    void on_atom_changed(CDB_ATOM_NODE& atom) override { note(atom.get_id()); }
    void on_atom_moved(CDB_ATOM_NODE& atom, GID) override { note(atom.get_id()); }
    void on_connection_changed(CDB_ATOM_ITERM& sink, CDB_ATOM_OTERM*) override { note(sink.get_my_node()->get_id()); }
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT& port) override { note(port.atom); }

    static void note(ATOM_ID node)
    {
        if (host_is_fit_running() || !FITCC_ENV::get_env())
            return;
        l_changed_nodes.insert(node);
        l_changed_count = std::ssize(l_changed_nodes);
    }
};

// The checksum of the design as it was loaded or last committed. A node can be told of a change that the same or a
// later call took back by another change, as a route made again the same way, which the journal cannot see.
struct BASELINE_DESIGN {
    const QHD_DESIGN* design = nullptr;
    std::string checksum;
};
std::optional<BASELINE_DESIGN> l_baseline_design;

void forget_noted_nodes()
{
    l_changed_nodes.clear();
    l_changed_count = 0;
}

void clear_changes()
{
    forget_noted_nodes();
    l_baseline = CDB_JOURNAL::get().get_checkpoint();
    l_baseline_newest = CDB_JOURNAL::get().get_newest_change();
}

std::optional<BASELINE_DESIGN> loaded_design()
{
    // What stored the design has succeeded, so a want of memory here only costs the derived count.
    try {
        if (const QHD_DESIGN* design = QHD_DESIGN::get(); design && FITCC_ENV::get_env())
            return BASELINE_DESIGN{design, qhd_design_checksum_as_journaled(design->get_chip())};
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

// The design as it is becomes the one loaded or committed. A commit takes its checksum before it stores, since it must
// not fail for want of memory once the design is stored.
void forget_changes(std::optional<BASELINE_DESIGN> baseline = loaded_design())
{
    clear_changes();
    l_baseline_design = std::move(baseline);
    qhd_note_design_baseline();
}

bool is_baseline_design()
{
    const QHD_DESIGN* design = QHD_DESIGN::get();
    return design && l_baseline_design && l_baseline_design->design == design &&
           qhd_design_checksum_as_journaled(design->get_chip()) == l_baseline_design->checksum;
}

int64_t count_changes()
{
    const CDB_JOURNAL& journal = CDB_JOURNAL::get();
    // The design is the one loaded again, which is no new baseline: the journal's stays that of the load, since an
    // undo can still reach back past where the design came back, to a state that differs. Nor is a journal without
    // the changes since the load enough, since an undo can also have taken back changes from before it.
    if (l_changed_count > 0 &&
        ((journal.can_restore(l_baseline) && journal.get_newest_change() == l_baseline_newest) || is_baseline_design()))
        forget_noted_nodes();
    return l_changed_count;
}

int64_t noted_changes()
{
    return l_changed_count;
}

} // namespace

SNAPSHOT host_snapshot_of(FIT_STAGE stage)
{
    switch (stage) {
    case FIT_STAGE::PLAN: return SNAPSHOT::PLANNED;
    case FIT_STAGE::PLACE: return SNAPSHOT::PLACED;
    case FIT_STAGE::ROUTE: return SNAPSHOT::ROUTED;
    case FIT_STAGE::RETIME: return SNAPSHOT::RETIMED;
    case FIT_STAGE::FINALIZE: return SNAPSHOT::FINAL;
    case FIT_STAGE::NONE: break;
    }
    return SNAPSHOT::SYNTHESIZED;
}

void host_begin_fit(SNAPSHOT source, FIT_STAGE stage)
{
    host_end_fit();
    QHD_DESIGN& design = QHD_DATABASE_UTILS::load_design(source);
    // A fit from the final snapshot, a recompile, goes on with the commits in it; any other makes the design that the
    // commits after it are told apart from.
    if (source != SNAPSHOT::FINAL)
        design.set_fit_result();
    host_enter_stage(stage);
    if (!fdrgn_initialize_fitter(CMP_FACADE::get())) {
        host_end_fit();
        throw USER_ERROR("The fitter does not support this device");
    }
    forget_changes();
}

void host_enter_stage(FIT_STAGE stage)
{
    FIT2_ENV::get()->set_stage(stage);
    QHD_DESIGN::current().set_current_snapshot(host_snapshot_of(stage));
}

void host_commit_fit()
{
    std::optional<BASELINE_DESIGN> committed = loaded_design();
    QHD_DATABASE_UTILS::commit_design();
    forget_changes(std::move(committed));
}

void host_watch_changes()
{
    static const EDIT_WATCH watch;
    qhd_set_change_watch({.count = count_changes, .noted = noted_changes, .settle = [] { forget_changes(); }});
}

void host_end_fit()
{
    if (!FITCC_ENV::get_env())
        return;
    fdrgn_bbic_shutdown();
    fdrgn_shutdown_fitter();
    RAPID_RECOMPILE_OP::reset();
    FIT2_ENV::get()->set_stage(FIT_STAGE::NONE);
    QHD_DATABASE_UTILS::unload_design();
    forget_changes();
}
