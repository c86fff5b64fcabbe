#include "platform/fitter/cut_dev_hipi_util.h"

#include "platform/core/settings.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/project/assignments.h"

#include <algorithm>

namespace {

bool has_fabric_registers()
{
    const CMP_FACADE* cmp = CMP_FACADE::get();
    return cmp && HIPI::is_hipi_family(cmp->get_family());
}

bool is_switched_on(std::string_view key, bool default_value)
{
    return has_fabric_registers() && cfg_is_on(key, default_value);
}

} // namespace

TESSEL_RETIMER_STATE CUT_DEV_HIPI_UTIL::get_tessel_retimer_state()
{
    const bool is_on = is_switched_on("rtm_enable_retimer", true) && cfg_is_on("tdc_timing_driven", true);
    return is_on ? TESSEL_RETIMER_STATE::ON : TESSEL_RETIMER_STATE::OFF;
}

bool CUT_DEV_HIPI_UTIL::is_early_retiming_enabled()
{
    return is_switched_on("rtm_enable_early_retiming", is_tessel_retimer_enabled());
}

bool CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled()
{
    return is_switched_on("rtm_enable_depopulation", true);
}

bool CUT_DEV_HIPI_UTIL::is_hipi_depopulation_enabled_by_instance()
{
    const ACF_MANAGER::BY_INSTANCE& assignments = ACF_MANAGER::get().get_all(PROJECT_OPTION::REGISTER_LOCATION_TYPE);
    return has_fabric_registers() && std::any_of(assignments.begin(), assignments.end(), [](const auto& assignment) {
               return assignment.second.get_enum_value() == OPTION_VALUE::TESSEL_REGISTER;
           });
}

bool CUT_DEV_HIPI_UTIL::is_rfpar_enabled()
{
    return is_switched_on("rtm_enable_rfpar", false);
}

bool CUT_DEV_HIPI_UTIL::is_tessel_aware_optimize_timing_enabled()
{
    return is_switched_on("rtm_tessel_aware_optimize_timing", true);
}

bool CUT_DEV_HIPI_UTIL::is_tessel_retimer_debugging_flow_enabled()
{
    return is_switched_on("rtm_enable_debugging_flow", false);
}

bool CUT_DEV_HIPI_UTIL::is_tessel_retimer_fast_forward_emulate_enabled()
{
    return is_switched_on("rtm_enable_fast_forward_emulate", false);
}
