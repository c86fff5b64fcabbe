#pragma once

#include "platform/reports/rdb_report.h"

#include <mutex>

/// Holds one report for its owner from `lock` until it is destroyed: whoever else locks it, or writes every report,
/// waits. The owner may write it meanwhile.
class RDB_CONCURRENT_ACCESS {
public:
    void lock(REPORT_LABEL label);
    /// Reads it from the project, unless that has been done. False unless it is locked.
    bool load();
    RDB_REPORT& get_report() const { return *m_report; }

    /// The lock of a report, for RDB_REPORT::write_all.
    static std::mutex& mutex_of(REPORT_LABEL label);

private:
    std::unique_lock<std::mutex> m_lock;
    REPORT_LABEL m_label = REPORT_LABEL::COMPILATION;
    RDB_REPORT* m_report = nullptr;
};
