#include "platform/reports/rdb_concurrent_access.h"

#include <map>

std::mutex& RDB_CONCURRENT_ACCESS::mutex_of(REPORT_LABEL label)
{
    static std::mutex guard;
    static std::map<REPORT_LABEL, std::mutex> mutexes;
    const std::scoped_lock lock(guard);
    return mutexes[label];
}

void RDB_CONCURRENT_ACCESS::lock(REPORT_LABEL label)
{
    m_label = label;
    m_lock = std::unique_lock(mutex_of(label));
}

bool RDB_CONCURRENT_ACCESS::load()
{
    if (m_lock.owns_lock())
        m_report = &RDB_REPORT::get_report(m_label);
    return m_report != nullptr;
}
