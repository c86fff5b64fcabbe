#pragma once

#include <string_view>

/// There is no design rule checker.
inline bool drc_has_enabled_rules(std::string_view /*snapshot*/, std::string_view /*executable*/)
{
    return false;
}

/// No statistics are kept of the logic between the steps of a fit.
inline void watm_report_statistics(std::string_view /*label*/) {}

/// An equivalence checker is given no hints about the registers that moved.
struct PLAN_EARLY_RETIME_STAGE {
    static void initialize() {}
    static void finalize(bool /*ok*/) {}
};
