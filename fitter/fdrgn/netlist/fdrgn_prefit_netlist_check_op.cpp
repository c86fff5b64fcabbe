#include "fitter/fdrgn/netlist/fdrgn_prefit_netlist_check_op.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/legality_checks.h"
#include "platform/fitter/packing/fsac_lut_ram_conversion_util.h"

FDRGN_PREFIT_NETLIST_CHECK_OP::FDRGN_PREFIT_NETLIST_CHECK_OP(const FITCC_ENV* env) : m_env(env)
{
    MSG_ASSERT_TEXT(m_env, "m_env!=0");
}

bool FDRGN_PREFIT_NETLIST_CHECK_OP::work() const
{
    fdrgn_debug_print("Starting the prefit netlist check");
    bool ok = FSAC_NETLIST_CHECK_OP(m_env).netlist_is_ok();
    if (ok && m_env->get_device()->get_dev_device().has_trait(FAMILY_TRAIT::HAS_LUTRAM))
        ok = FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks();

    fdrgn_debug_print("The netlist is %s", ok ? "OK" : "broken");
    if (!ok)
        fdrgn_debug_print("The netlist consistency check failed");
    fdrgn_debug_print("Finished the prefit netlist check");
    return ok;
}
