#include "platform/project/qhd_project.h"

#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/scope_guard.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/blif_reader.h"
#include "platform/placement/block_legality.h"
#include "platform/project/assignment_targets.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_database.h"
#include "platform/reports/rdb_report.h"
#include "platform/timing/tdb_manager.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view FOLDER_SUFFIX = ".vormlin";
constexpr std::string_view PROJECT_FILE = "project";
constexpr std::string_view SOURCE_FILE = "source.blif";

std::unique_ptr<QHD_PROJECT> l_project;

FIO_PATH with_suffix(FIO_PATH path, std::string_view suffix)
{
    return path += suffix;
}

/// Where the user named the project's folder and not the project, what the project is called.
std::string folder_hint(std::string_view path)
{
    while (path.ends_with('/'))
        path.remove_suffix(1);
    if (!path.ends_with(FOLDER_SUFFIX) || path.size() == FOLDER_SUFFIX.size())
        return {};
    path.remove_suffix(FOLDER_SUFFIX.size());
    return fmt::format("; to name the project of the folder {}{}, write {}", path, FOLDER_SUFFIX, path);
}

/// The entries of a folder, none where it cannot be read. Read with the system's own calls: the library's directory
/// iterator ends the process when memory runs short as it opens one.
std::vector<FIO_PATH> entries_of(const FIO_PATH& folder)
{
    std::vector<FIO_PATH> entries;
    DIR* const listing = opendir(folder.c_str());
    if (!listing)
        return entries;
    const SCOPE_GUARD close([listing] { closedir(listing); });
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(folder / name);
    }
    return entries;
}

/// "; the closest project is b12", for a name near that of a project in the folder.
std::string closest_project_hint(const FIO_PATH& directory, std::string_view name)
{
    std::vector<std::string> projects;
    for (const FIO_PATH& entry : entries_of(directory)) {
        const std::string folder = entry.filename().string();
        std::error_code ignored;
        if (folder.ends_with(FOLDER_SUFFIX) && folder.size() > FOLDER_SUFFIX.size() && fs::is_directory(entry, ignored))
            projects.push_back(folder.substr(0, folder.size() - FOLDER_SUFFIX.size()));
    }
    std::ranges::sort(projects);
    const std::vector<std::string> closest = gen_closest_words(name, projects, 1);
    return closest.empty() ? std::string() : "; " + gen_closest_phrase(closest, "the closest", "project");
}

/// A project is named by its name, or by a path whose last part is its name.
std::string name_of(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (path.empty())
        throw USER_ERROR("A project needs a name, or a path whose last part is its name");
    if (name.empty())
        throw USER_ERROR("\"{}\" is no project name: a path to a project ends in its name, not in a slash{}", path,
                         folder_hint(path));
    if (name.starts_with('.'))
        throw USER_ERROR("\"{}\" is no project name: a name does not begin with a dot", path);
    return std::string(name);
}

/// A file of logic, and what reading it showed. Reading it leaves the loaded design alone.
struct CHECKED_SOURCE {
    explicit CHECKED_SOURCE(const FIO_PATH& path) : text(blif_read_file_text(path))
    {
        SCOPE_GUARD keep_ids([next_id = CDB_ATOM_NODE::get_next_id()] { CDB_ATOM_NODE::reset_next_id(next_id); });
        HDB_INSTANCE_NAME root;
        const BLIF_DESIGN design = blif_read_text(text, path.string(), &root);
        demand = place_estimate_demand(*design.top);
    }

    std::string text;
    DEV_DEMAND demand;
};

void rename_folder(const FIO_PATH& from, const FIO_PATH& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (error)
        throw USER_ERROR("Cannot rename {} to {}: {}", from.string(), to.string(), error.message());
}

/// Whether anything lies under the name: a folder, a file, or a link even where it leads nowhere, which a new project
/// could not take the place of.
bool is_taken(const FIO_PATH& folder)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(folder, ignored));
}

/// Whether a project's folder holds a stored design of any stage, which took a fit or an edit to make.
bool holds_snapshot(const FIO_PATH& folder)
{
    for (const FIO_PATH& entry : entries_of(folder))
        if (entry.extension() == ".snapshot")
            return true;
    return false;
}

/// Puts a new folder in the place of a project, which becomes the backup. Where there is one, the two are swapped in
/// one step, so that a project of that name is there at every moment. A project that holds no stored design does not
/// take the place of a backup that holds one: two projects made in a row would otherwise leave nothing of the fit
/// before them.
void replace_folder(const FIO_PATH& folder, const FIO_PATH& replacement)
{
    if (!is_taken(folder)) {
        rename_folder(replacement, folder);
        return;
    }
    std::error_code ignored;
    const FIO_PATH backup = with_suffix(folder, ".bak");
    const bool keeps_backup = !holds_snapshot(folder) && holds_snapshot(backup);
    if (!keeps_backup)
        fs::remove_all(backup, ignored);
    if (renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
        throw USER_ERROR("Cannot put {} in the place of {}: {}", replacement.string(), folder.string(),
                         std::generic_category().message(errno));
    if (keeps_backup) {
        fs::remove_all(replacement, ignored);
        msg_info("The earlier project of that name held no stored design, so {} keeps the one before it",
                 backup.filename().string());
        return;
    }
    rename_folder(replacement, backup);
    msg_info("The earlier project of that name is kept as {}", backup.filename().string());
}

/// Writes a new project's files into a folder that did not exist.
void fill_folder(const FIO_PATH& folder, const QHD_PROJECT_FILE& file, std::string_view source)
{
    fio_write_file_durably(folder / SOURCE_FILE, source);
    file.write(folder / PROJECT_FILE);
}

// The folder is filled under another name, so that a project is either whole or absent, and locked before it takes its
// place, so that no other process opens or replaces it before this one does. Answers its lock.
QHD_PROJECT_LOCK create_folder(const FIO_PATH& folder, std::string_view name, const QHD_PROJECT_FILE& file,
                               std::string_view source)
{
    const FIO_PATH draft = fio_temporary_path(folder);
    SCOPE_GUARD remove_draft([&] {
        std::error_code ignored;
        fs::remove_all(draft, ignored);
    });
    fill_folder(draft, file, source);
    QHD_PROJECT_LOCK lock(draft, name);
    // Once they are swapped, the draft's name holds the earlier project for a moment.
    remove_draft.dismiss();
    replace_folder(folder, draft);
    return lock;
}

/// Tells projects of the same name apart.
std::string new_key()
{
    std::random_device device;
    return fmt::format("{:08x}{:08x}", device(), device());
}

QHD_PROJECT_FILE new_project_file(const std::string& name, const QHD_PROJECT_SETUP& setup)
{
    QHD_PROJECT_FILE file;
    file.identity = {name, new_key()};
    file.device = setup.device;
    file.seed = setup.seed;
    file.assignments.set(PROJECT_OPTION::FAMILY, enum_name(setup.device.family));
    file.assignments.set(PROJECT_OPTION::OPTIMIZE_HOLD_TIMING, enum_name(OPTION_VALUE::ALL_PATHS));
    return file;
}

} // namespace

/// Every maker of a project takes the lock of its name first, before anything moves, and holds it until the new
/// project is locked in its place: another maker of the same name refuses meanwhile, and changes nothing. The project
/// that it replaces is locked as well, unless this process holds it, so that none that is open elsewhere is replaced.
QHD_PROJECT::MAKING::MAKING(const FIO_PATH& folder, std::string_view name, const QHD_PROJECT_LOCK* held)
    : name_lock(QHD_PROJECT_LOCK::lock_name(folder, name))
{
    if (is_taken(folder) && !(held && held->locks(folder)))
        replaced = QHD_PROJECT_LOCK(folder, name);
}

// Absolute, so that the project stays where it is when the process changes its working directory.
QHD_PROJECT::QHD_PROJECT(std::string_view path)
    : m_name(name_of(path)), m_directory(fs::absolute(FIO_PATH(path)).parent_path())
{
    m_folder = get_lasting_directory();
}

QHD_PROJECT* QHD_PROJECT::get()
{
    return l_project.get();
}

QHD_PROJECT& QHD_PROJECT::current()
{
    if (!l_project)
        throw USER_ERROR("No project is open; use project_new or project_open");
    return *l_project;
}

QHD_PROJECT& QHD_PROJECT::create(const QHD_PROJECT_SETUP& setup, const std::function<void()>& before_closing)
{
    QHD_PROJECT project(setup.name);
    // A mistyped path would otherwise leave folders behind.
    if (std::error_code ignored; !fs::is_directory(project.m_directory, ignored))
        throw USER_ERROR("Cannot make project {}: there is no folder {}", project.m_name, project.m_directory.string());
    const CHECKED_SOURCE source(setup.blif);
    dev_check_parameters(dev_size_for(setup.device, source.demand));
    const MAKING making(project.m_folder, project.m_name, l_project ? &l_project->m_lock : nullptr);
    if (before_closing)
        before_closing();

    // The new folder may take the open project's place, and must not inherit its reports.
    RDB_REPORT::write_all();
    QHD_PROJECT_LOCK lock =
        create_folder(project.m_folder, project.m_name, new_project_file(project.m_name, setup), source.text);
    RDB_REPORT::forget_all();
    return install_folder(std::move(project), std::move(lock));
}

QHD_PROJECT& QHD_PROJECT::create_draft(const QHD_PROJECT_SETUP& setup)
{
    QHD_PROJECT project(setup.name);
    const CHECKED_SOURCE source(setup.blif);
    dev_check_parameters(dev_size_for(setup.device, source.demand));
    auto making = std::make_unique<MAKING>(project.m_folder, project.m_name, l_project ? &l_project->m_lock : nullptr);
    fio_remove_stray_temporaries(project.m_folder);

    const FIO_PATH draft = fio_temporary_path(project.m_folder);
    SCOPE_GUARD remove_draft([&] {
        std::error_code ignored;
        fs::remove_all(draft, ignored);
    });
    project.m_file = new_project_file(project.m_name, setup);
    fill_folder(draft, project.m_file, source.text);
    project.m_folder = draft;
    project.m_lock = QHD_PROJECT_LOCK(draft, project.m_name);
    project.m_is_draft = true;
    project.m_making = std::move(making);
    remove_draft.dismiss();
    return install(std::move(project));
}

void QHD_PROJECT::publish_draft()
{
    MSG_ASSERT(l_project && l_project->m_is_draft);
    const FIO_PATH draft = l_project->m_folder;
    const FIO_PATH folder = l_project->get_lasting_directory();
    const std::unique_ptr<MAKING> making = std::move(l_project->m_making);
    // Held through the move, so that the new project is never unlocked under its name while this process makes it.
    const QHD_PROJECT_LOCK made = l_project->m_lock.share();
    l_project->m_is_draft = false;
    close();
    replace_folder(folder, draft);
}

QHD_PROJECT& QHD_PROJECT::open(std::string_view path, const std::function<void()>& before_closing)
{
    QHD_PROJECT project(path);
    // A link that leads nowhere or round in a loop is no missing project: the lock names what it is.
    if (!is_taken(project.m_folder)) {
        const std::string hint = folder_hint(path);
        throw USER_ERROR("There is no project {} in {}{}", project.m_name, project.m_directory.string(),
                         hint.empty() ? closest_project_hint(project.m_directory, project.m_name) : hint);
    }
    // The project that is open here keeps its lock until it is closed, so that it can still store its reports.
    QHD_PROJECT_LOCK lock =
        is_open(path) ? l_project->m_lock.share() : QHD_PROJECT_LOCK(project.m_folder, project.m_name);
    return install_folder(std::move(project), std::move(lock), before_closing);
}

QHD_PROJECT& QHD_PROJECT::install_folder(QHD_PROJECT project, QHD_PROJECT_LOCK lock,
                                         const std::function<void()>& before_closing)
{
    project.m_lock = std::move(lock);
    project.m_file = QHD_PROJECT_FILE::read(project.m_folder / PROJECT_FILE);
    if (project.m_file.identity.name.empty())
        project.m_file.identity.name = project.m_name;
    if (before_closing)
        before_closing();
    fio_remove_stray_temporaries(project.m_folder);
    return install(std::move(project));
}

bool QHD_PROJECT::is_open(std::string_view path)
{
    return l_project && l_project->m_lock.locks(QHD_PROJECT(path).m_folder);
}

QHD_PROJECT& QHD_PROJECT::install(QHD_PROJECT project)
{
    close();
    l_project = std::make_unique<QHD_PROJECT>(std::move(project));
    ACF_MANAGER::get() = l_project->m_file.assignments;
    TDB_MANAGER::get()->set_constraints(l_project->m_file.constraints);
    RDB_REPORT::open_all({l_project->m_name, l_project->get_database_directory(), l_project->get_output_directory(),
                          [] { current().check_folder(); }});
    return *l_project;
}

void QHD_PROJECT::close()
{
    const bool is_discarded = l_project && l_project->m_is_draft;
    if (is_discarded)
        RDB_REPORT::forget_all();
    else
        RDB_REPORT::close_all();
    QHD_DATABASE_UTILS::unload_design();
    TDB_MANAGER::get()->reset();
    ACF_MANAGER::get().clear();
    if (l_project)
        DMGR_UTILITY::release_device();
    if (std::error_code ignored; is_discarded)
        fs::remove_all(l_project->m_folder, ignored);
    l_project.reset();
}

FIO_PATH QHD_PROJECT::get_lasting_directory() const
{
    return with_suffix(m_directory / m_name, FOLDER_SUFFIX);
}

FIO_PATH QHD_PROJECT::get_output_directory() const
{
    return get_database_directory() / "output";
}

FIO_PATH QHD_PROJECT::get_source_path() const
{
    return get_database_directory() / SOURCE_FILE;
}

void QHD_PROJECT::check_folder() const
{
    if (m_lock.locks(m_folder))
        return;
    const std::optional<FIO_PATH> now = m_lock.get_folder();
    if (!now)
        throw USER_ERROR("The folder of project {} was deleted after this process opened it, so nothing is stored",
                         m_name);
    throw USER_ERROR("The folder of project {} was moved to {} after this process opened it, so nothing is stored in "
                     "{}: move the folder back first",
                     m_name, now->string(), m_folder.string());
}

void QHD_PROJECT::set_assignment(PROJECT_OPTION option, std::string_view value, std::string_view instance)
{
    QHD_PROJECT_FILE file = m_file;
    file.assignments.set(option, value, instance);
    if (!value.empty()) {
        acf_check_new_value(option, value);
        if (!instance.empty())
            qhd_check_assignment_target(get_source_path(), option, instance);
    }
    if (option == PROJECT_OPTION::FAMILY) {
        const HDB_OPTION* family = file.assignments.find(option);
        if (!family || family->get_string_value() != enum_name(m_file.device.family))
            throw USER_ERROR("The family is chosen when a project is made; use project_new -family");
    }
    if (option == PROJECT_OPTION::PARTITION)
        file.current_snapshots.erase(SNAPSHOT::SYNTHESIZED);
    store(std::move(file));
    ACF_MANAGER::get().set(option, value, instance);
}

void QHD_PROJECT::set_timing_constraints(SDC_CONSTRAINTS constraints)
{
    QHD_PROJECT_FILE file = m_file;
    file.constraints = std::move(constraints);
    store(std::move(file), false);
    TDB_MANAGER::get()->set_constraints(m_file.constraints);
}

void QHD_PROJECT::update_source(const FIO_PATH& blif, const std::vector<std::string>& preserved_partitions)
{
    const CHECKED_SOURCE source(blif);
    QHD_PROJECT_FILE file = m_file;
    file.current_snapshots.erase(SNAPSHOT::SYNTHESIZED);
    file.preserved_partitions.clear();
    for (const std::string& name : std::set(preserved_partitions.begin(), preserved_partitions.end())) {
        if (name != QHD_PARTITION::TOP_NAME && !file.assignments.find(PROJECT_OPTION::PARTITION, name))
            throw USER_ERROR("Cannot preserve {}: it is no partition (the top one is called {})", name,
                             QHD_PARTITION::TOP_NAME);
        if (!QHD_DATABASE_UTILS::exists(SNAPSHOT::FINAL))
            throw USER_ERROR("Cannot preserve {}: the project has not been fitted yet", name);
        file.preserved_partitions.push_back(name);
    }

    const QHD_PROJECT_FILE earlier = m_file;
    store(std::move(file));
    try {
        fio_write_file_durably(get_source_path(), source.text);
    } catch (const USER_ERROR&) {
        store(earlier);
        throw;
    }
}

void QHD_PROJECT::set_current_snapshots(std::set<SNAPSHOT> snapshots)
{
    QHD_PROJECT_FILE file = m_file;
    file.current_snapshots = std::move(snapshots);
    store(std::move(file));
}

void QHD_PROJECT::store(QHD_PROJECT_FILE file, bool changes_design)
{
    check_folder();
    file.write(get_database_directory() / PROJECT_FILE);
    m_file = std::move(file);
    m_design_revision += changes_design ? 1 : 0;
}

FIO_PATH gen_get_project_output_directory()
{
    if (!l_project)
        return fs::current_path();
    l_project->check_folder();
    return l_project->get_output_directory();
}
