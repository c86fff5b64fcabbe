#include "fitter/fdrgn/stages/fdrgn_lutram_conversion_op.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/packing/frams.h"

namespace {

bool is_ram_power_opt_wanted()
{
    static const bool is_wanted = cfg_is_on("fdrgn_perform_qz_ram_power_opt", true);
    return is_wanted;
}

} // namespace

FDRGN_LUTRAM_CONVERSION_OP::FDRGN_LUTRAM_CONVERSION_OP(FITCC_ENV* env)
    : m_env(env), m_convert_at_plan(cfg_is_on("fdrgn_perform_lutram_conversion_at_plan", true))
{
}

template <class FLOW>
bool FDRGN_LUTRAM_CONVERSION_OP::run_flow() const
{
    const FAMILY family = m_env->get_base_family_code();
    const bool optimize_power = is_ram_power_opt_wanted() && family == FAMILY::QZ && m_env->tdc_is_on();
    if (!m_convert_at_plan || family == FAMILY::VH_50)
        fdrgn_debug_print("LUTRAM conversion is left to RAM clustering in the place stage");
    else if (!FLOW().perform_lutram_conversion())
        return false;
    return !optimize_power || FLOW::perform_ram_power_opt();
}

bool FDRGN_LUTRAM_CONVERSION_OP::work() const
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "Lutram Conversion");
    return cfg_is_on("fit_ram_packing") ? run_flow<FRAMS_MTF>() : run_flow<FRAMS>();
}
