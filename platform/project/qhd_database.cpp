#include "platform/project/qhd_database.h"

#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/design_facts.h"
#include "platform/project/fit_constraints.h"
#include "platform/project/fit_record.h"
#include "platform/project/qhd_project.h"
#include "platform/project/routing_splitter.h"
#include "platform/project/source_design.h"
#include "platform/project/storage/design_image.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/reports/rdb_report.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdb_manager.h"

namespace {

struct LOADED {
    QHD_DESIGN* design = nullptr; ///< Owned. Left alone at exit, when what it would notify may be gone.
    /// The current snapshots that the design descends from.
    std::set<SNAPSHOT> ancestors;
    /// Kept after the queries that loaded it, for the next query or fit to take up as it was read. Nobody else sees
    /// it: QHD_DESIGN::get() answers none.
    bool is_kept = false;
    SNAPSHOT snapshot = SNAPSHOT::SYNTHESIZED;
    uint64_t revision = 0;
    bool is_changed = false; ///< Since it was read.
    double seconds = 0;      ///< That reading it took.
};

LOADED l_loaded;
/// Of the load that the last load_design took up, if it took up a kept design.
double l_taken_up_seconds = 0;

/// Out of sight, or back in sight.
void set_kept(bool is_kept)
{
    l_loaded.is_kept = is_kept;
    CDB_CHIP_DB_ENTRY::set_hidden(is_kept);
}

/// Notes any change of the loaded design, since a design that has changed is no longer as it would be read.
class CHANGE_NOTICE : private CDB_OBSERVER {
public:
    static void watch() { static const CHANGE_NOTICE notice; }

private:
    static void note() { l_loaded.is_changed = true; }

    void on_atom_added(CDB_ATOM_NODE&) override { note(); }
    void on_atom_removed(CDB_ATOM_NODE&) override { note(); }
    void on_atom_changed(CDB_ATOM_NODE&) override { note(); }
    void on_atom_moved(CDB_ATOM_NODE&, GID) override { note(); }
    void on_connection_changed(CDB_ATOM_ITERM&, CDB_ATOM_OTERM*) override { note(); }
    void on_routing_changed(const CDB_ATOM_LOGICAL_PORT&) override { note(); }
    void on_design_replaced() override { note(); }
};

/// The kept design is what a load of that snapshot would give while the project has stored nothing but constraints
/// since it was read, and nothing has changed it.
bool is_kept_as_read(SNAPSHOT snapshot)
{
    return l_loaded.is_kept && l_loaded.snapshot == snapshot && !l_loaded.is_changed &&
           l_loaded.revision == QHD_PROJECT::current().get_design_revision();
}

/// A fit takes up a kept source only where the design holds no contents of memory files, which are read from outside
/// the project when the source is.
bool may_take_up(SNAPSHOT snapshot)
{
    if (!is_kept_as_read(snapshot) || snapshot != SNAPSHOT::SYNTHESIZED)
        return false;
    return std::ranges::none_of(l_loaded.design->get_models(),
                                [](const auto& model) { return model.first.starts_with("init_file:"); });
}

bool is_stage(SNAPSHOT snapshot)
{
    return snapshot >= SNAPSHOT::SYNTHESIZED && snapshot <= SNAPSHOT::FINAL;
}

// The fast-forward view is what the retimer left, a side branch beside the retimed snapshot: whatever descends from
// the retimed design descends from it too, so a later stage of the same fit keeps it.
bool descends_from(SNAPSHOT snapshot, SNAPSHOT ancestor)
{
    const auto place = [](SNAPSHOT stage) { return stage == SNAPSHOT::FASTFORWARD ? SNAPSHOT::RETIMED : stage; };
    return place(ancestor) <= place(snapshot);
}

/// A snapshot copied from another project must not pass for one of this project's.
QHD_DESIGN_IMAGE read_own_image(const FIO_PATH& path)
{
    QHD_SEALED_FILE<QHD_DESIGN_IMAGE> file = qhd_read_image(path);
    const QHD_PROJECT_IDENTITY& own = QHD_PROJECT::current().get_identity();
    const std::optional<QHD_PROJECT_IDENTITY>& owner = file.owner;
    if (!owner && own.key.empty())
        // The device of the first format had fewer DSP outputs, so every later site and wire has another number now:
        // read as it stands, its placement and routing would name the wrong elements.
        throw USER_ERROR("{} was stored by an earlier version of the fitter, whose device numbers its sites and wires "
                         "otherwise; run_fit fits the design again",
                         path.string());
    if (owner && owner->key == own.key && (!own.key.empty() || owner->name == own.name))
        return std::move(file.content);
    if (!owner)
        throw USER_ERROR("{} names no project, so it is not one of project {}'s", path.string(), own.name);
    if (owner->name == own.name)
        throw USER_ERROR("{} belongs to another project that is also called {}", path.string(), own.name);
    throw USER_ERROR("{} belongs to project {}, not to project {}", path.string(), owner->name, own.name);
}

std::unique_ptr<QHD_DESIGN> read_snapshot(SNAPSHOT snapshot)
{
    if (!QHD_DATABASE_UTILS::exists(snapshot))
        throw USER_ERROR("Project {} has no {} snapshot", QHD_PROJECT::current().get_revision_name(),
                         qhd_snapshot_name(snapshot));
    const FIO_PATH path = QHD_DATABASE_UTILS::get_snapshot_path(snapshot);
    const QHD_DESIGN_IMAGE image = read_own_image(path);
    try {
        qhd_expect(image.snapshot == snapshot, "it holds another stage");
        return qhd_restore_design(image);
    } catch (const QHD_DAMAGE& damage) {
        damage.report(path);
    }
}

std::unique_ptr<QHD_DESIGN> read_design(const QHD_PROJECT& project, SNAPSHOT snapshot)
{
    if (snapshot != SNAPSHOT::SYNTHESIZED || project.get_current_snapshots().contains(snapshot)) {
        std::unique_ptr<QHD_DESIGN> design = read_snapshot(snapshot);
        if (snapshot != SNAPSHOT::FINAL && design->is_partial_recompile())
            qhd_split_routing_into_preserved_partitions(*design);
        return design;
    }
    if (project.get_preserved_partitions().empty())
        return qhd_read_source_design(project);
    std::unique_ptr<QHD_DESIGN> design = read_snapshot(SNAPSHOT::FINAL);
    qhd_replace_unpreserved_partitions(*design, project);
    return design;
}

/// "the placed snapshot", "the placed and routed snapshots", "the placed, routed and retimed snapshots".
std::string describe_snapshots(const std::vector<SNAPSHOT>& snapshots)
{
    std::string names;
    for (size_t at = 0; at < snapshots.size(); ++at)
        names += (at == 0 ? "" : at + 1 == snapshots.size() ? " and " : ", ") + qhd_snapshot_name(snapshots[at]);
    return fmt::format("the {} snapshot{}", names, snapshots.size() > 1 ? "s" : "");
}

/// Each snapshot that it deletes is named, since a later run_fit -from or a report may have counted on it.
void remove_stale_snapshots(const std::set<SNAPSHOT>& current, SNAPSHOT stored)
{
    std::vector<SNAPSHOT> removed;
    for (SNAPSHOT snapshot : enum_values<SNAPSHOT>()) {
        if (!is_stage(snapshot) || snapshot == SNAPSHOT::FINAL || current.contains(snapshot))
            continue;
        std::error_code missing; // A file that stays is not listed as current, and so is never read.
        if (std::filesystem::remove(QHD_DATABASE_UTILS::get_snapshot_path(snapshot), missing))
            removed.push_back(snapshot);
    }
    if (removed.empty())
        return;
    const std::string text =
        fmt::format("Deleted {} of project {}, since the {} design stored now does not descend from {}",
                    describe_snapshots(removed), QHD_PROJECT::current().get_revision_name(), qhd_snapshot_name(stored),
                    removed.size() > 1 ? "them" : "it");
    // Later stages are what a fit from the stored one makes again; an earlier one was another fit's work.
    if (std::ranges::any_of(removed, [stored](SNAPSHOT snapshot) { return descends_from(stored, snapshot); }))
        msg_warning("{}", text);
    else
        msg_info("{}", text);
}

} // namespace

std::string qhd_snapshot_name(SNAPSHOT snapshot)
{
    return snapshot == SNAPSHOT::ALL ? "_all" : gen_tolower(enum_name(snapshot));
}

std::optional<SNAPSHOT> qhd_parse_snapshot(std::string_view name)
{
    for (SNAPSHOT snapshot : enum_values<SNAPSHOT>())
        if (qhd_snapshot_name(snapshot) == name)
            return snapshot;
    return std::nullopt;
}

QHD_DESIGN* QHD_DESIGN::get()
{
    return l_loaded.is_kept ? nullptr : l_loaded.design;
}

QHD_DESIGN& QHD_DATABASE_UTILS::load_design(SNAPSHOT snapshot)
{
    GEN_PROFILE_SCOPE scope("QHD", "Load design");
    const QHD_PROJECT& project = QHD_PROJECT::current();
    l_taken_up_seconds = 0;
    if (may_take_up(snapshot)) {
        set_kept(false);
        l_taken_up_seconds = l_loaded.seconds;
        l_loaded.design->set_current_snapshot(snapshot);
        TDB_MANAGER::get()->delete_tdb_netlist();
        TDB_MANAGER::get()->set_constraints(project.get_timing_constraints());
        return *l_loaded.design;
    }
    unload_design();
    const GEN_STOPWATCH reading;
    CHANGE_NOTICE::watch();
    QHD_DESIGN& design = adopt_design(read_design(project, snapshot));
    design.set_current_snapshot(snapshot);
    design.set_base_snapshot(snapshot);
    TDB_MANAGER::get()->set_constraints(project.get_timing_constraints());
    l_loaded.snapshot = snapshot;
    l_loaded.revision = project.get_design_revision();
    l_loaded.is_changed = false;
    l_loaded.seconds = reading.seconds();

    const std::set<SNAPSHOT>& current = project.get_current_snapshots();
    if (current.contains(snapshot))
        std::ranges::copy_if(current, std::inserter(l_loaded.ancestors, l_loaded.ancestors.end()),
                             [snapshot](SNAPSHOT stored) { return descends_from(snapshot, stored); });
    else if (snapshot == SNAPSHOT::FINAL)
        msg_warning("The last fit did not finish; the final snapshot is that of the fit before it");
    return design;
}

QHD_DESIGN& QHD_DATABASE_UTILS::adopt_design(std::unique_ptr<QHD_DESIGN> design)
{
    if (l_loaded.is_kept)
        unload_design();
    MSG_ASSERT(!l_loaded.design);
    l_loaded.design = design.release();
    return *l_loaded.design;
}

void QHD_DATABASE_UTILS::unload_design()
{
    set_kept(false);
    TDB_MANAGER::get()->delete_tdb_netlist();
    TDB_MANAGER::get()->set_borrow_db({});
    const std::unique_ptr<QHD_DESIGN> design(std::exchange(l_loaded, {}).design);
}

void QHD_DATABASE_UTILS::commit_design()
{
    GEN_PROFILE_SCOPE scope("QHD", "Commit design");
    QHD_PROJECT& project = QHD_PROJECT::current();
    QHD_DESIGN& design = QHD_DESIGN::current();
    const SNAPSHOT snapshot = design.get_current_snapshot();
    MSG_ASSERT(is_stage(snapshot));
    project.check_folder();
    // Every way of storing comes here. A snapshot holds the work of its stage, so that what reads it can go on from it.
    require_legal_design(design.get_chip(), snapshot);
    if (snapshot == SNAPSHOT::FINAL && design.is_fit_result() && exists(SNAPSHOT::FINAL))
        qhd_note_final_replaced_by_fit(get_snapshot_path(snapshot));
    if (snapshot == SNAPSHOT::FINAL)
        qhd_update_fit_record(design);
    qhd_drop_stale_worst_setup_slack(design);
    qhd_write_image(get_snapshot_path(snapshot), project.get_identity(), qhd_capture_design(design));
    qhd_note_stored_design(get_snapshot_path(snapshot), design);

    std::set<SNAPSHOT> current = project.get_current_snapshots();
    if (snapshot != SNAPSHOT::FASTFORWARD) {
        design.set_base_snapshot(snapshot);
        std::erase_if(l_loaded.ancestors, [snapshot](SNAPSHOT stored) { return !descends_from(snapshot, stored); });
        current = l_loaded.ancestors;
    }
    l_loaded.ancestors.insert(snapshot);
    current.insert(snapshot);
    project.set_current_snapshots(current);
    remove_stale_snapshots(current, snapshot);
    RDB_REPORT::write_all();
    fio_remove_stray_temporaries(project.get_database_directory());
}

void QHD_DATABASE_UTILS::expect_storable(SNAPSHOT snapshot)
{
    QHD_PROJECT::current().check_folder();
    fio_expect_replaceable(get_snapshot_path(snapshot));
}

bool QHD_DATABASE_UTILS::exists(SNAPSHOT snapshot)
{
    std::error_code ignored;
    return is_current(snapshot) ||
           (snapshot == SNAPSHOT::FINAL && std::filesystem::exists(get_snapshot_path(snapshot), ignored));
}

bool QHD_DATABASE_UTILS::is_current(SNAPSHOT snapshot)
{
    return snapshot == SNAPSHOT::SYNTHESIZED || QHD_PROJECT::current().get_current_snapshots().contains(snapshot);
}

SNAPSHOT QHD_DATABASE_UTILS::get_latest_snapshot(SNAPSHOT limit)
{
    SNAPSHOT latest = SNAPSHOT::SYNTHESIZED;
    for (SNAPSHOT snapshot : QHD_PROJECT::current().get_current_snapshots())
        if (snapshot <= limit && snapshot != SNAPSHOT::FASTFORWARD)
            latest = snapshot;
    return latest;
}

FIO_PATH QHD_DATABASE_UTILS::get_snapshot_path(SNAPSHOT snapshot)
{
    return QHD_PROJECT::current().get_database_directory() / (qhd_snapshot_name(snapshot) + ".snapshot");
}

std::optional<std::string> QHD_DATABASE_UTILS::read_model(SNAPSHOT snapshot, std::string_view name)
{
    const std::optional<QHD_DESIGN::MODELS> models = read_models(snapshot);
    const auto found = models ? models->find(name) : QHD_DESIGN::MODELS::const_iterator();
    return !models || found == models->end() ? std::nullopt : std::optional(found->second);
}

std::optional<QHD_DESIGN::MODELS> QHD_DATABASE_UTILS::read_models(SNAPSHOT snapshot)
{
    if (!is_stored(snapshot))
        return std::nullopt;
    return read_own_image(get_snapshot_path(snapshot)).models;
}

void QHD_DATABASE_UTILS::write_model(SNAPSHOT snapshot, std::string_view name, std::string bytes)
{
    if (!is_stored(snapshot))
        return;
    if (l_loaded.is_kept)
        unload_design(); // it would lack the model
    QHD_PROJECT::current().check_folder();
    QHD_DESIGN_IMAGE image = read_own_image(get_snapshot_path(snapshot));
    image.models[std::string(name)] = std::move(bytes);
    qhd_write_image(get_snapshot_path(snapshot), QHD_PROJECT::current().get_identity(), image);
}

bool QHD_DATABASE_UTILS::is_stored(SNAPSHOT snapshot)
{
    return snapshot == SNAPSHOT::SYNTHESIZED ? QHD_PROJECT::current().get_current_snapshots().contains(snapshot)
                                             : exists(snapshot);
}

double QHD_DATABASE_UTILS::get_taken_up_seconds()
{
    return l_taken_up_seconds;
}

QHD_DESIGN_SCOPE::QHD_DESIGN_SCOPE(std::string_view purpose) : m_is_owner(!QHD_DESIGN::get())
{
    if (!m_is_owner)
        return;
    const SNAPSHOT latest = QHD_DATABASE_UTILS::get_latest_snapshot();
    if (is_kept_as_read(latest)) {
        set_kept(false);
    } else {
        if (!purpose.empty())
            msg_info("Reading the {} design of project {} for {}", qhd_snapshot_name(latest),
                     QHD_PROJECT::current().get_revision_name(), purpose);
        QHD_DATABASE_UTILS::load_design(latest);
    }
    m_design = l_loaded.design;
}

// The next query, or a fit, takes it up again as long as it is as it was read.
QHD_DESIGN_SCOPE::~QHD_DESIGN_SCOPE()
{
    if (m_is_owner && l_loaded.design == m_design)
        set_kept(true);
}
