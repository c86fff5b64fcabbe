#include "platform/reports/rdb_report.h"

#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/reports/rdb_concurrent_access.h"
#include "platform/reports/rdb_json.h"
#include "platform/reports/rdb_text.h"

#include <map>
#include <new>

namespace {

struct REPORT_KIND {
    REPORT_LABEL label;
    std::string_view title;
    std::string_view extension;
};

constexpr REPORT_KIND KINDS[] = {
    {REPORT_LABEL::COMPILATION, "Compilation", "flow"},
    {REPORT_LABEL::TIMING_ANALYZER, "Timing Analyzer", "sta"},
    {REPORT_LABEL::TIMING, "Fitter Timing", "fit.timing"},
    {REPORT_LABEL::FIT, "Fitter", "fit"},
};

const REPORT_KIND& kind_of(REPORT_LABEL label)
{
    for (const REPORT_KIND& kind : KINDS) {
        if (kind.label == label)
            return kind;
    }
    MSG_FATAL("Unknown report label");
}

struct REPORTS {
    RDB_REPORT::HOME home;
    std::map<REPORT_LABEL, RDB_REPORT> by_label;

    bool has_home() const { return !home.revision.empty(); }
    FIO_PATH data_path(REPORT_LABEL label) const
    {
        return home.database_directory / fmt::format("{}.report.json", kind_of(label).extension);
    }
};

REPORTS& reports()
{
    static REPORTS instance;
    return instance;
}

void check_home()
{
    if (reports().home.check_folder)
        reports().home.check_folder();
}

bool is_on_disk(const FIO_PATH& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

/// Reports describe what has been stored already, which a failure to write them cannot take back.
void write_reports_or_warn(const std::function<void()>& write)
{
    // Writing would bring back a project that has been deleted.
    if (reports().has_home() && is_on_disk(reports().home.database_directory))
        RDB_REPORT::write_or_warn("The reports were not saved", write);
}

} // namespace

void RDB_REPORT::open_all(HOME home)
{
    msg_get_default_report().set_listener({});
    reports() = {std::move(home), {}};
}

void RDB_REPORT::close_all()
{
    write_all();
    forget_all();
}

void RDB_REPORT::write_all()
{
    write_reports_or_warn([] {
        for (const auto& [label, report] : reports().by_label) {
            const std::scoped_lock lock(RDB_CONCURRENT_ACCESS::mutex_of(label));
            if (!report.m_main_folder->empty() || is_on_disk(reports().data_path(label)))
                report.write_report();
        }
    });
}

void RDB_REPORT::write_one(REPORT_LABEL label)
{
    write_reports_or_warn([label] { get_report(label).write_report(); });
}

void RDB_REPORT::write_or_warn(std::string_view failure, const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::bad_alloc&) {
        msg_warning("{}: there was not memory enough", failure);
    } catch (const std::exception& error) {
        msg_warning("{}. {}", failure, error.what());
    }
}

void RDB_REPORT::forget_all()
{
    // The split fit message tables were of these reports. Loading another under the message lock could post.
    msg_get_default_report().set_listener({});
    reports() = {};
}

RDB_REPORT& RDB_REPORT::get_report(REPORT_LABEL label)
{
    const auto [entry, is_new] = reports().by_label.try_emplace(label, label);
    if (is_new)
        entry->second.load();
    return entry->second;
}

const std::string& RDB_REPORT::get_revision_name()
{
    return reports().home.revision;
}

FIO_PATH RDB_REPORT::get_output_path(std::string_view extension)
{
    const std::string base = reports().has_home() ? reports().home.revision : "design";
    return reports().home.output_directory / fmt::format("{}.{}", base, extension);
}

FIO_PATH RDB_REPORT::get_text_path(REPORT_LABEL label)
{
    return get_output_path(fmt::format("{}.rpt", kind_of(label).extension));
}

void RDB_REPORT::write_output_file(std::string_view extension, std::string_view text)
{
    check_home();
    fio_write_file(get_output_path(extension), text);
}

RDB_REPORT::RDB_REPORT(REPORT_LABEL label)
    : m_label(label), m_main_folder(std::make_unique<RDB_FOLDER_OBJECT>(std::string(kind_of(label).title)))
{
}

void RDB_REPORT::load()
{
    const FIO_PATH path = reports().data_path(m_label);
    if (!reports().has_home() || !is_on_disk(path))
        return;
    try {
        m_main_folder = rdb_from_json(fio_read_file(path));
    } catch (const USER_ERROR& error) {
        msg_warning("Ignoring the stored report {}: {}", path.string(), error.what());
    }
}

void RDB_REPORT::write_report() const
{
    if (!reports().has_home())
        return;
    check_home();
    // Both are made before either is written, so that a want of memory leaves the files as they were.
    const FIO_PATH data_path = reports().data_path(m_label);
    const FIO_PATH text_path = get_text_path(m_label);
    const std::string data = rdb_to_json(*m_main_folder);
    const std::string text = as_text();
    fio_write_file(data_path, data);
    fio_write_file(text_path, text);
}

void RDB_REPORT::write_text(const FIO_PATH& path) const
{
    fio_write_file(path, as_text());
}

std::string RDB_REPORT::as_text() const
{
    return rdb_report_to_text(*m_main_folder,
                              fmt::format("{} Report for {}", kind_of(m_label).title, get_revision_name()));
}
