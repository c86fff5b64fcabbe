#include "platform/engines/editor/vcm_status_text.h"

#include "platform/core/internal_error.h"

const char* vcm_status_text(VCM_IMPLEMENT_STATUS status)
{
    using enum VCM_IMPLEMENT_STATUS;
    switch (status) {
    case CLOCK_OVERUSE: return "rowclock overuse or Tessel-register clock overuse or outside of clock region";
    case ALM_ILLEGAL: return "ALM legality failure";
    case LAB_ILLEGAL: return "LAB legality failure (likely due to control signal legality)";
    case UNSUPPORTED_ROUTE: return "the Incremental Router does not support this type of route";
    case NO_ROUTE: return "no-route";
    case NON_GLOBAL_HIPI_CLOCK: return "non-global Tessel-register clock not supported";
    case GLOBAL_NOT_ROUTED: return "global source was not routed on the clock network";
    case HIPI_PLACEMENT_FAILED: return "failure to place Tessel-register on existing routing";
    case DONT_TOUCH_NODE: return "incremental timing don't touch on an affected node";
    case DONT_TOUCH_ROUTING: return "incremental timing don't touch on affected routing";
    case PERIPHERY_CHANGE: return "only connection changes are supported for periphery nodes";
    case INCOMPLETE_PLACEMENT: return "incomplete placement";
    case OK: return "success!";
    }
    MSG_FATAL("Unknown VCM_IMPLEMENT_STATUS");
}
