#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/packing/fsac_register_packers.h"
#include "platform/fitter/packing/io_clock_budget.h"

/// Lets a register be packed with an I/O atom if its clock can get there, and reserves that clock.
class FDRGN_EXPORT FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK : public FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER {
public:
    FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK();

    bool check_and_reserve_io_pair(const FSAC_RP_PAIR& pair, FSAC_RP_EXPLANATION* explanation) override;
    bool check_and_reserve_pair(const FSAC_RP_PAIR& pair) override;

private:
    /// The VH families ask the clock periphery instead.
    bool m_use_chip_manager;
    LCHIP_MANAGER m_chip_manager;
};
