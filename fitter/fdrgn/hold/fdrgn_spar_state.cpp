#include "fitter/fdrgn/hold/fdrgn_spar_state.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm_status_text.h"
#include "platform/engines/router/ir_delay_utils.h"
#include "platform/routing/cdb_chip_db_entry.h"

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
    fdrgn_debug_print("VCM implement result: %s", vcm_status_text(result.status));
    return result;
}
