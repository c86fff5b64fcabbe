#pragma once

#include "platform/core/files.h"
#include "platform/reports/rdb_folder.h"

#include <functional>

// One report of the open project. There is one for each label, always: while no project is open they live in memory.
class RDB_REPORT {
public:
    // Where a project keeps its reports: the data that a later process reads back, and the texts for the user.
    struct HOME {
        std::string revision;
        FIO_PATH database_directory;
        FIO_PATH output_directory;
        // Throws a USER_ERROR where the reports must not be written, as the project's folder has moved; may be empty.
        std::function<void()> check_folder;
    };

    // Called as a project opens and closes. Both forget the reports in memory; closing writes them first.
    static void open_all(HOME home);
    static void close_all();
    // Writes every report that has been used. A failure is only a warning: it must not fail a commit or a close.
    static void write_all();
    // The same for one report.
    static void write_one(REPORT_LABEL label);
    // Like close_all, for a project whose folder has been replaced: nothing is written.
    static void forget_all();
    // Runs a write of what describes a stored design, which a failure to write cannot take back: any failure, a want
    // of memory too, is only a warning that begins with `failure`, such as "The reports were not saved".
    static void write_or_warn(std::string_view failure, const std::function<void()>& write);

    // Read from the project on first use. A damaged file gives a warning and an empty report.
    static RDB_REPORT& get_report(REPORT_LABEL label);
    // Empty while no project is open.
    static const std::string& get_revision_name();
    // <output directory>/<revision>.<extension>; the working directory stands in while no project is open.
    static FIO_PATH get_output_path(std::string_view extension);
    // <revision>.fit.rpt for the fit report.
    static FIO_PATH get_text_path(REPORT_LABEL label);
    // Writes a file at get_output_path(extension), unless the project's folder may not be written.
    static void write_output_file(std::string_view extension, std::string_view text);

    explicit RDB_REPORT(REPORT_LABEL label);

    RDB_FOLDER_OBJECT& get_main_folder() { return *m_main_folder; }

    // Stores the report in the project and writes its text. Does nothing while no project is open.
    void write_report() const;
    // Writes its text alone, at `path`.
    void write_text(const FIO_PATH& path) const;

private:
    void load();
    std::string as_text() const;

    REPORT_LABEL m_label;
    std::unique_ptr<RDB_FOLDER_OBJECT> m_main_folder;
};
