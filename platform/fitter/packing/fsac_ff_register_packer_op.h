#pragma once

#include "platform/fitter/packing/fsac_register_packers.h"

#include <memory>

using FSAC_RP_LISTENERS = std::vector<std::unique_ptr<FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER>>;

/// Where the packing operation gets the family's packers and rules.
class FSAC_FF_REGISTER_PACKER_OP_INTERFACE {
public:
    virtual ~FSAC_FF_REGISTER_PACKER_OP_INTERFACE() = default;

    /// A packer lives until `delete_register_packers`.
    virtual const FSAC_TITAN_IO_REGISTER_PACKER_OP* create_io_register_packer() = 0;
    virtual const FSAC_FF_RAM_REGISTER_PACKER* create_ram_register_packer(FITCC_ENV* env) = 0;
    virtual void create_register_packer_legality_listeners(FSAC_RP_LISTENERS& listeners) = 0;
    virtual void delete_register_packers() = 0;
};

/// Packs the registers of the current fit into I/O cells and memory slices. The periphery is placed, the core is not.
/// Each pass is false, with an error message, when no interface is registered.
class FSAC_FF_REGISTER_PACKER_OP {
public:
    /// Not owned. Null takes it back.
    static void set_op_interface(FSAC_FF_REGISTER_PACKER_OP_INTERFACE* op_interface);
    /// Forgets the clocks that were reserved.
    static void free_permanent_data();

    FSAC_FF_REGISTER_PACKER_OP() = default;
    ~FSAC_FF_REGISTER_PACKER_OP();
    FSAC_FF_REGISTER_PACKER_OP(const FSAC_FF_REGISTER_PACKER_OP&) = delete;
    FSAC_FF_REGISTER_PACKER_OP& operator=(const FSAC_FF_REGISTER_PACKER_OP&) = delete;

    /// Asks for timing, which the timer works out only if a pass needs a slack.
    static void perform_timing_analysis();
    /// Gets the packers and listeners, if an earlier pass has not.
    bool initialize_and_sweep_netlist();
    bool pack_registers_due_to_location_assignments();
    bool pack_registers_opportunistically();
    bool pack_ram_register_aggressively();

private:
    bool listeners_allow(const FSAC_RP_PAIR& pair) const;

    const FSAC_TITAN_IO_REGISTER_PACKER_OP* m_io_packer = nullptr;
    const FSAC_FF_RAM_REGISTER_PACKER* m_ram_packer = nullptr;
    FSAC_RP_LISTENERS m_listeners;
};
