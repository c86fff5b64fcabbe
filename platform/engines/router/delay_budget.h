#pragma once

#include "platform/core/picoseconds.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CDB_ATOM_ITERM;

namespace VODAZ {

/// A window for the slow hot delay of one segment, or a delay that was reached. An unset bound is no bound, and a
/// maximum may be negative, which asks for the fastest route. Where the two conflict, the minimum holds.
struct DELAY_BUDGET {
    PICOSECONDS min = TIME_UNSET;
    PICOSECONDS max = TIME_UNSET;

    bool operator==(const DELAY_BUDGET&) const = default;
};

/// By real sink: one pair for each segment of its connection, from the driver down. Only ever looked up, never walked.
using DELAY_BUDGETS = std::unordered_map<const CDB_ATOM_ITERM*, std::vector<DELAY_BUDGET>>;

/// By real sink. A connection of higher priority is routed earlier, for least delay, and yields later. The default is
/// 0.
using ROUTER_PRIORITIES = std::unordered_map<const CDB_ATOM_ITERM*, int32_t>;

} // namespace VODAZ
