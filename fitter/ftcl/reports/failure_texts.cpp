#include "fitter/ftcl/reports/failure_texts.h"

#include "platform/core/internal_error.h"
#include "platform/engines/editor/vcm_status_text.h"

#include <fmt/format.h>

namespace {

const char* find_status_text(VCM_FIND_LOC_STATUS status)
{
    using enum VCM_FIND_LOC_STATUS;
    switch (status) {
    case DEDICATED_WIRING: return "node having dedicated wiring";
    case CONSTRAINT_CONFLICT: return "conflict with location or Corral constraint";
    case CLOCK_ILLEGAL: return "clock legality failure";
    case UNSUPPORTED_NODE: return "unsupported node type";
    case NON_LAB_LOCATION: return "non-LAB location for a LAB node";
    case MIXED_PARTITIONS: return "mixing nodes in a LAB from different partitions";
    case NO_EMPTY_LOCATION: return "no empty location found";
    case ALM_ILLEGAL: return "ALM legality failure";
    case IMPLEMENT: return "illegal operation";
    case SUCCESS: return "Success!";
    }
    MSG_FATAL("Unknown VCM_FIND_LOC_STATUS");
}

const char* clock_failure_text(FTCL_ECO_CLOCK_FAILURE::KIND kind)
{
    using enum FTCL_ECO_CLOCK_FAILURE::KIND;
    switch (kind) {
    case NO_COMMON_REGION: return "the node being driven by global signals with non-overlapping regions";
    case OUTSIDE_REGION:
        return "the node being driven by one or more global signals that are only available within the region ";
    case BETWEEN_REGIONS:
        return "the node being driven by one or more global signals that are only available within the regions: ";
    case ROW_ILLEGAL: return "row legality failure";
    case OTHER: return "clock legality failure";
    }
    MSG_FATAL("Unknown kind of clock failure");
}

std::string corners(const BBOX& box)
{
    return fmt::format("({}, {}) -> ({}, {})", box.x_min, box.y_min, box.x_max, box.y_max);
}

} // namespace

const char* ftcl_eco_vcm_status_text(VCM_IMPLEMENT_STATUS status)
{
    return vcm_status_text(status);
}

const char* ftcl_eco_vcm_status_text(const VCM_FIND_LOC_RESULT& result)
{
    if (result.status != VCM_FIND_LOC_STATUS::IMPLEMENT)
        return find_status_text(result.status);
    MSG_ASSERT(result.implement_status != VCM_IMPLEMENT_STATUS::OK);
    return ftcl_eco_vcm_status_text(result.implement_status);
}

std::string ftcl_eco_region_failure_text(const FTCL_ECO_CLOCK_FAILURE& failure)
{
    std::string text = clock_failure_text(failure.kind);
    for (const BBOX& box : failure.regions)
        text += &box == &failure.regions.back() ? corners(box) : ftcl_eco_region_to_string(box, false) + ", ";
    return text;
}

std::string ftcl_eco_region_to_string(const BBOX& region, bool with_prefix)
{
    if (region.x_min == region.x_max && region.y_min == region.y_max)
        return fmt::format("{}({}, {})", with_prefix ? "at " : "", region.x_min, region.y_min);
    return (with_prefix ? "in region " : "") + corners(region);
}
