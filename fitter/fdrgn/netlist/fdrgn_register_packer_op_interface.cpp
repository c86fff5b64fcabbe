#include "fitter/fdrgn/netlist/fdrgn_register_packer_op_interface.h"

#include "fitter/fdrgn/netlist/fdrgn_register_packer_clk_region_callback.h"
#include "platform/core/internal_error.h"

const FSAC_TITAN_IO_REGISTER_PACKER_OP* FDRGN_REGISTER_PACKER_OP_INTERFACE::create_io_register_packer()
{
    return &m_io_register_packers.emplace_back();
}

const FSAC_FF_RAM_REGISTER_PACKER* FDRGN_REGISTER_PACKER_OP_INTERFACE::create_ram_register_packer(FITCC_ENV* env)
{
    return &m_ram_register_packers.emplace_back(env);
}

void FDRGN_REGISTER_PACKER_OP_INTERFACE::create_register_packer_legality_listeners(FSAC_RP_LISTENERS& listeners)
{
    MSG_ASSERT(listeners.empty());
    listeners.push_back(std::make_unique<FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK>());
}

void FDRGN_REGISTER_PACKER_OP_INTERFACE::delete_register_packers()
{
    m_io_register_packers.clear();
    m_ram_register_packers.clear();
}
