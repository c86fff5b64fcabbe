#include "fitter/fdrgn/delay_chains/fdrgn_pll_delay_chains_op.h"

#include "fitter/fdrgn/delay_chains/fdrgn_pll_delay_chain_table.h"
#include "platform/device/dev_device.h"

std::vector<FITCC_DELAY_CHAIN_INFO> FDRGN_PLL_DELAY_CHAINS_OP::build_iopll_models() const
{
    using PATH = FITCC_DELAY_CHAIN_INFO::PATH;
    const auto delays = [device = DMGR_UTILITY::get_current_device()->get_device_enum()](std::string_view chain) {
        return fdrgn_lookup_pll_delay_chain_values(device, chain);
    };
    // A buffer is always in its path; the adjustable chains start at their shortest.
    return {
        {PATH::REFERENCE, 1, delays("n_buf")},   {PATH::REFERENCE, 0, delays("n_coarse")},
        {PATH::REFERENCE, 0, delays("n_fine")},  {PATH::FEEDBACK, 1, delays("m_buf")},
        {PATH::FEEDBACK, 0, delays("m_coarse")}, {PATH::FEEDBACK, 0, delays("m_fine")},
    };
}
