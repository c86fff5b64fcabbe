#include "platform/netlist/cdb_journal.h"

#include "platform/core/internal_error.h"
#include "platform/core/scope_guard.h"

CDB_JOURNAL::SESSION::SESSION()
{
    ++get().m_sessions;
}

CDB_JOURNAL::SESSION::~SESSION()
{
    if (--get().m_sessions == 0)
        get().clear();
}

CDB_JOURNAL& CDB_JOURNAL::get()
{
    // Never destroyed: designs that live until exit still come here from their destructors.
    static CDB_JOURNAL& journal = *new CDB_JOURNAL;
    return journal;
}

void CDB_JOURNAL::restore(CHECKPOINT_ID checkpoint)
{
    MSG_ASSERT(!m_restoring);
    m_restoring = true;
    const SCOPE_GUARD done([this] { m_restoring = false; });

    while (!m_entries.empty() && m_entries.back().position >= checkpoint) {
        const std::function<void()> undo = std::move(m_entries.back().undo);
        m_entries.pop_back();
        ++m_next; // The position before the undo names the state before it.
        undo();
    }
}

void CDB_JOURNAL::clear()
{
    m_entries.clear();
    m_first_kept = ++m_next;
}
