#include "fitter/fdrgn/hold/fdrgn_spar_state.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/device/dev_device.h"
#include "platform/engines/router/ir_delay_utils.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

std::string_view status_name(VCM_IMPLEMENT_STATUS status)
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
    case OK: break;
    }
    return "success!";
}

} // namespace

SPAR_STATE::SPAR_STATE(const SPAR_SETTINGS& run_settings, CDB_CHIP_DB_ENTRY& chip_entry)
    : settings(run_settings),
      chip(chip_entry),
      vcm(VCM_STATE::ROUTED),
      timing(run_settings),
      history(vcm),
      budget_scale(std::min(VODAZ::IR_DELAY_UTILS::DELAY_RATIO, VODAZ::IR_DELAY_UTILS::WINDOW_RATIO))
{
    vcm.set_implement_sta_option(sta_mode());
}

VCM_IMPLEMENT_STA_MODE SPAR_STATE::sta_mode() const
{
    return settings.enable_ista ? VCM_IMPLEMENT_STA_MODE::INCREMENTAL : VCM_IMPLEMENT_STA_MODE::PERFORM_ANALYSIS;
}

bool SPAR_STATE::rips_up_lab_lines() const
{
    return settings.shared_labline_ripup || chip.get_device().get_family_enum() == FAMILY::QZ;
}

VCM_RESULT SPAR_STATE::implement(const VCM_IMPLEMENT_ARGS* args)
{
    VCM_RESULT result = vcm.implement(args);
    fdrgn_debug_print("VCM implement result: %s", status_name(result.status));
    return result;
}
