#pragma once

#include "platform/core/ids.h"

#include <vector>

/// The slack, in seconds, of the paths over a routing element: what a later change of its load must not use up.
struct CDB_RE_PRESSLACK {
    GID gid = GID::NONE;
    float setup_slack = 0;
    float hold_slack = 0;
};

class CDB_RE_PRESSLACK_CONTAINER {
public:
    void add(const CDB_RE_PRESSLACK& slack) { m_records.push_back(slack); }
    void clear() { m_records.clear(); }
    const std::vector<CDB_RE_PRESSLACK>& records() const { return m_records; }

private:
    std::vector<CDB_RE_PRESSLACK> m_records;
};
