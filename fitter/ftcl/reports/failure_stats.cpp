#include "fitter/ftcl/reports/failure_stats.h"

#include "fitter/ftcl/frame/messages.h"
#include "platform/core/internal_error.h"

namespace {

std::string share_text(long long count, int total)
{
    const long long percent = count * 100 / total;
    return percent > 0 ? std::to_string(percent) : "<1";
}

} // namespace

void FTCL_ECO_PLACEMENT_FAILURE_STATS::add(const VCM_FIND_LOC_RESULT& result,
                                           const FTCL_ECO_CLOCK_FAILURE& clock_failure)
{
    MSG_ASSERT(result.status == VCM_FIND_LOC_STATUS::IMPLEMENT || result.implement_status == VCM_IMPLEMENT_STATUS::OK);
    ++m_total;
    ++m_status[{result.status, result.implement_status}];
    if (result.status == VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL)
        ++m_clock[clock_failure];
}

MSG_POST FTCL_ECO_PLACEMENT_FAILURE_STATS::post_message(std::string_view node_name, std::string_view region_text) const
{
    if (m_status.empty())
        return {};

    MSG_POST top = ftcl_msg_eco_failed_placement_top(node_name, region_text);
    for (const auto& [status, count] : m_status) {
        const char* reason = ftcl_eco_vcm_status_text({GID::NONE, status.first, status.second});
        MSG_POST line = ftcl_msg_eco_failed_placement_sub(share_text(count, m_total), reason);
        if (status.first == VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL) {
            MSG_ASSERT(!m_clock.empty());
            for (const auto& [failure, clock_count] : m_clock) {
                line.add_msg(ftcl_msg_eco_clock_failure_sub(share_text(clock_count, count),
                                                            ftcl_eco_region_failure_text(failure)));
            }
        }
        top.add_msg(std::move(line));
    }
    return top;
}
