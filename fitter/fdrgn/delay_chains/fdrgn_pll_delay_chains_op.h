#pragma once

#include "platform/fitter/fitcc_pll_delay_chains_op.h"

/// Models the PLLs' delay chains from the built-in table.
class FDRGN_PLL_DELAY_CHAINS_OP : public FITCC_PLL_DELAY_CHAINS_OP {
public:
    using FITCC_PLL_DELAY_CHAINS_OP::FITCC_PLL_DELAY_CHAINS_OP;

private:
    std::vector<FITCC_DELAY_CHAIN_INFO> build_iopll_models() const override;
};
