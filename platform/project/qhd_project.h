#pragma once

#include "platform/project/project_lock.h"
#include "platform/project/storage/project_file.h"

#include <functional>
#include <memory>

/// What `project_new` is told.
struct QHD_PROJECT_SETUP {
    /// The name, or a path whose last part is the name, from the working directory or absolute.
    std::string name;
    FIO_PATH blif;
    /// A size or track count of 0 is chosen to suit the design.
    DEV_PARAMETERS device;
    uint64_t seed = 1;
};

/// The open project: a directory that holds the source, the assignments, the timing constraints, the snapshots and the
/// reports. Every change is on disk when its call returns. Failures are USER_ERRORs and change nothing. While it is
/// open, no other process can open it.
class QHD_PROJECT {
public:
    /// Null while none is open.
    static QHD_PROJECT* get();
    /// Throws while none is open.
    static QHD_PROJECT& current();

    /// These close the project that was open. A project named NAME lies in the folder NAME.vormlin of the working
    /// directory, and one named by a path, such as docs/NAME, in that path's folder, which `create` does not make. One
    /// that `create` finds under the same name is set aside as a backup. While a process makes a project, however it
    /// makes it, every other that would make one of that name refuses and changes nothing.
    ///
    /// `before_closing` runs once the inputs have been checked and the project locked, before anything moves or the
    /// open project is closed, so that a refusal until then leaves the session as it was.
    static QHD_PROJECT& create(const QHD_PROJECT_SETUP& setup, const std::function<void()>& before_closing = {});
    static QHD_PROJECT& open(std::string_view path, const std::function<void()>& before_closing = {});
    /// Whether the project of that name or path is the one open in this process.
    static bool is_open(std::string_view path);
    /// Also unloads the design. A draft that was not published is removed.
    static void close();

    /// A draft is made under a name of its own, and takes the place of the project of its name only when it is
    /// published, so that a fit replaces a project when it has finished, or not at all. The project that it will
    /// replace stays locked until then.
    static QHD_PROJECT& create_draft(const QHD_PROJECT_SETUP& setup);
    /// Closes the open draft and puts it in its place; an earlier project of that name becomes the backup.
    static void publish_draft();

    const std::string& get_revision_name() const { return m_name; }
    /// What each of its files names as its owner.
    const QHD_PROJECT_IDENTITY& get_identity() const { return m_file.identity; }
    /// Absolute. Relative file names in assignments start from the directory that the project lies in.
    const FIO_PATH& get_project_directory() const { return m_directory; }
    /// The project's own folder, and the one below it for reports and dumps.
    const FIO_PATH& get_database_directory() const { return m_folder; }
    /// Where the user finds the project: of a draft, the folder whose place it will take.
    FIO_PATH get_lasting_directory() const;
    /// Whether it is a draft that has not been published, and goes when it is closed.
    bool is_draft() const { return m_is_draft; }
    FIO_PATH get_output_directory() const;
    /// The project's private copy of its logic.
    FIO_PATH get_source_path() const;
    /// Whatever stores into the project asks this first. Once the folder has been moved or deleted, what lies under its
    /// name may be another project, so this throws a USER_ERROR that says where the folder went.
    void check_folder() const;

    /// As they were given; a loaded design knows its real size.
    const DEV_PARAMETERS& get_device_parameters() const { return m_file.device; }
    uint64_t get_seed() const { return m_file.seed; }

    void set_assignment(PROJECT_OPTION option, std::string_view value, std::string_view instance = {});

    const SDC_CONSTRAINTS& get_timing_constraints() const { return m_file.constraints; }
    /// Also hands them to the timer.
    void set_timing_constraints(SDC_CONSTRAINTS constraints);

    /// Replaces the logic for the next fit or recompile. That fit takes the named partitions from the final snapshot.
    void update_source(const FIO_PATH& blif, const std::vector<std::string>& preserved_partitions);
    const std::vector<std::string>& get_preserved_partitions() const { return m_file.preserved_partitions; }

    /// For QHD_DATABASE_UTILS: the stored stages of the most recent fit.
    const std::set<SNAPSHOT>& get_current_snapshots() const { return m_file.current_snapshots; }
    void set_current_snapshots(std::set<SNAPSHOT> snapshots);

    /// Changes whenever something that a load reads may have changed: every store but that of the timing constraints.
    uint64_t get_design_revision() const { return m_design_revision; }

private:
    explicit QHD_PROJECT(std::string_view path);

    /// What a maker of a project holds until the new project is locked in its place.
    struct MAKING {
        /// Throws a USER_ERROR while another process makes a project of that name or holds the one there.
        MAKING(const FIO_PATH& folder, std::string_view name, const QHD_PROJECT_LOCK* held);

        QHD_PROJECT_LOCK name_lock;
        QHD_PROJECT_LOCK replaced;
    };

    /// Closes the project that was open.
    static QHD_PROJECT& install(QHD_PROJECT project);
    /// Reads the project in the folder that the lock holds.
    static QHD_PROJECT& install_folder(QHD_PROJECT project, QHD_PROJECT_LOCK lock,
                                       const std::function<void()>& before_closing = {});
    /// A store that changes only the timing constraints leaves every snapshot and the source as they load.
    void store(QHD_PROJECT_FILE file, bool changes_design = true);

    std::string m_name;
    FIO_PATH m_directory;
    FIO_PATH m_folder;
    QHD_PROJECT_FILE m_file;
    QHD_PROJECT_LOCK m_lock;
    bool m_is_draft = false;
    /// Of a draft, until it is published.
    std::unique_ptr<MAKING> m_making;
    uint64_t m_design_revision = 0;
};

/// The output directory of the open project; the working directory while none is open.
FIO_PATH gen_get_project_output_directory();
