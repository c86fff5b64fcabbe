#pragma once

#include "platform/core/geometry.h"
#include "platform/engines/editor/vcm_results.h"

#include <string>
#include <vector>

// Why the editor refused a location or an implementation, in the user's words.

// Why a location failed clock legality.
struct FTCL_ECO_CLOCK_FAILURE {
    enum class KIND {
        NO_COMMON_REGION, // the node's global inputs share no clock region
        OUTSIDE_REGION,   // outside the bounding box of the allowed regions; `regions` holds that box
        BETWEEN_REGIONS,  // inside that box but in none of them; `regions` holds them
        ROW_ILLEGAL,      // inside an allowed region
        OTHER,            // not a register, or no global input
    };

    KIND kind = KIND::OTHER;
    std::vector<BBOX> regions;

    // Failures of one kind with other regions are told apart, since each names the regions that excluded it.
    auto operator<=>(const FTCL_ECO_CLOCK_FAILURE&) const = default;
};

const char* ftcl_eco_vcm_status_text(VCM_IMPLEMENT_STATUS status);
// The text of the implementation status where the failure lies there, else that of the find status.
const char* ftcl_eco_vcm_status_text(const VCM_FIND_LOC_RESULT& result);

std::string ftcl_eco_region_failure_text(const FTCL_ECO_CLOCK_FAILURE& failure);

// "(3, 4)" or "(1, 2) -> (5, 6)"; the prefix is "at " or "in region ". An inverted box is written as it is.
std::string ftcl_eco_region_to_string(const BBOX& region, bool with_prefix);
