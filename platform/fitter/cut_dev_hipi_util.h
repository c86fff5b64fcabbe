#pragma once

#include "platform/core/enums/family.h"

namespace HIPI {

/// Whether the family has registers in its routing fabric.
constexpr bool is_hipi_family(FAMILY family)
{
    return family == FAMILY::KR || family == FAMILY::QZ;
}

} // namespace HIPI

/// The families without fabric registers.
constexpr bool is_vh_family(FAMILY family)
{
    return family == FAMILY::VH_15 || family == FAMILY::VH_50;
}

enum class TESSEL_RETIMER_STATE { OFF = 1, ON = 2 };

/// The switches of the flows that use fabric registers, for the loaded design. Each names its setting. All are off on a
/// family without fabric registers.
class CUT_DEV_HIPI_UTIL {
public:
    /// rtm_enable_retimer, on by default. The retimer is also off in a fit that is not timing-driven.
    static TESSEL_RETIMER_STATE get_tessel_retimer_state();
    static bool is_tessel_retimer_enabled() { return get_tessel_retimer_state() != TESSEL_RETIMER_STATE::OFF; }
    /// rtm_enable_early_retiming, on with the retimer.
    static bool is_early_retiming_enabled();
    /// rtm_enable_depopulation, on by default.
    static bool is_hipi_depopulation_enabled();
    /// Whether some register is assigned to a fabric location with REGISTER_LOCATION_TYPE.
    static bool is_hipi_depopulation_enabled_by_instance();
    /// rtm_enable_rfpar: depopulation with register placement.
    static bool is_rfpar_enabled();
    /// rtm_tessel_aware_optimize_timing, on by default.
    static bool is_tessel_aware_optimize_timing_enabled();
    /// rtm_enable_debugging_flow
    static bool is_tessel_retimer_debugging_flow_enabled();
    /// rtm_enable_fast_forward_emulate
    static bool is_tessel_retimer_fast_forward_emulate_enabled();
};
