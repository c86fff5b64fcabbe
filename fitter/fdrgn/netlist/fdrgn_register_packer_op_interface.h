#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/packing/fsac_ff_register_packer_op.h"

#include <deque>

/// The packers and the legality listener of netforge's families.
class FDRGN_EXPORT FDRGN_REGISTER_PACKER_OP_INTERFACE : public FSAC_FF_REGISTER_PACKER_OP_INTERFACE {
public:
    const FSAC_TITAN_IO_REGISTER_PACKER_OP* create_io_register_packer() override;
    const FSAC_FF_RAM_REGISTER_PACKER* create_ram_register_packer(FITCC_ENV* env) override;
    void create_register_packer_legality_listeners(FSAC_RP_LISTENERS& listeners) override;
    void delete_register_packers() override;

private:
    // A caller may still hold an earlier packer when it asks for another.
    std::deque<FSAC_TITAN_IO_REGISTER_PACKER_OP> m_io_register_packers;
    std::deque<FSAC_FF_RAM_REGISTER_PACKER> m_ram_register_packers;
};
