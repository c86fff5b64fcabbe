#pragma once

#include "fitter/ftcl/reports/failure_texts.h"
#include "platform/core/messages.h"

#include <map>

// Counts why the locations that one placement search tried have failed.
class FTCL_ECO_PLACEMENT_FAILURE_STATS {
public:
    // The clock failure is read only when the result is a clock legality failure; equal kinds with equal regions
    // count together.
    void add(const VCM_FIND_LOC_RESULT& result, const FTCL_ECO_CLOCK_FAILURE& clock_failure);

    // The warning that gives each failure's share, for ftcl_eco_post_msg; null when nothing was counted.
    [[nodiscard]] MSG_POST post_message(std::string_view node_name, std::string_view region_text) const;

private:
    std::map<std::pair<VCM_FIND_LOC_STATUS, VCM_IMPLEMENT_STATUS>, int> m_status;
    std::map<FTCL_ECO_CLOCK_FAILURE, int> m_clock;
    int m_total = 0;
};
