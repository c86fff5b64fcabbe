#pragma once

#include "platform/core/messages.h"
#include "platform/placement/location_constraints.h"

#include <functional>
#include <utility>

class CDB_ATOM_NODE;
class FITCC_ENV;

/// A register, then the I/O buffer that it is to be packed with.
using FSAC_RP_PAIR = std::pair<CDB_ATOM_NODE*, CDB_ATOM_NODE*>;

enum class FSAC_IO_RP_STATUS { OK = 0, NO_CLOCK_RESOURCES = 8 };

/// Why a pair was not packed.
struct FSAC_RP_EXPLANATION {
    void add_io_explanation(FSAC_IO_RP_STATUS why, CDB_ATOM_NODE* reg, CDB_ATOM_NODE* io_atom)
    {
        status = why;
        pair = {reg, io_atom};
    }
    void io_set_submessages(std::vector<MSG_POST> messages) { submessages = std::move(messages); }

    FSAC_IO_RP_STATUS status = FSAC_IO_RP_STATUS::OK;
    FSAC_RP_PAIR pair;
    std::vector<MSG_POST> submessages;
};

/// Is asked before a pair is packed. True means that it is legal, and that what it needs is reserved.
class FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER {
public:
    virtual ~FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER() = default;
    /// The explanation may be null.
    virtual bool check_and_reserve_io_pair(const FSAC_RP_PAIR& pair, FSAC_RP_EXPLANATION* explanation) = 0;
    /// Wherever the I/O atom stands now, and without an explanation.
    virtual bool check_and_reserve_pair(const FSAC_RP_PAIR& pair) = 0;
};

/// What either of the user's location sources demands; null when neither does.
const FMAIN_LOCKED_CONSTRAINT* fsac_user_location_of(const FMAIN_LOCATION_CONSTRAINT& constraint);

/// Moves registers into the I/O cells of their pins. Only a location asks for that: a pin that is free to move gains
/// more from a register that is free to move too.
class FSAC_TITAN_IO_REGISTER_PACKER_OP {
public:
    using PERMISSION = std::function<bool(const FSAC_RP_PAIR&)>;

    /// Packs the registers that are located in an I/O block, and brings their pins there.
    void pack_located_registers(const PERMISSION& may_pack) const;
    void pack_registers_of_located_pins(const PERMISSION& may_pack) const;
};

/// Turns the register behind a memory slice into the slice's own output register.
class FSAC_FF_RAM_REGISTER_PACKER {
public:
    explicit FSAC_FF_RAM_REGISTER_PACKER(FITCC_ENV* env) : m_env(env) {}

    /// Unless `aggressively`, only where the way from the slice to the register fails setup, and by more than the way
    /// on does.
    void pack_output_registers(bool aggressively) const;

private:
    FITCC_ENV* m_env;
};

class FSAC_RP_UTIL {
public:
    /// Takes out the one-input LUTs between an I/O buffer and a register that a location would pack with it.
    static void sweep_inverters_and_wire_luts_at_packable_boundaries(FITCC_ENV* env);
};

/// Whether nothing but a location speaks against putting the register into another block.
bool fsac_is_packable_register(const CDB_ATOM_NODE* atom);
