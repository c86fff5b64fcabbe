#pragma once

// Passes that adapt a netlist to limits which this device does not have. Each leaves the netlist as it is.

enum class POWER_UP_STEP { BEFORE_FIT = 0, AFTER_ROUTING = 1 };

/// A register can power up at either level.
struct FSAC_FF_POWER_UP_OP {
    void work(POWER_UP_STEP /*step*/) const {}
};

struct FSAC_GLOBAL_ASGN_OP {
    bool work() const { return true; }
};

struct FSAC_METASTABLE_FF_CONVERSION_OP {
    bool work() const { return true; }
};

enum class CLOCK_SKEW_OPERATION { APPLY_SETTINGS = 0, APPLY_ASSIGNMENTS = 1, OPTIMIZE = 3, LOAD_CONSTRAINTS = 5 };

/// The clock network has no programmable delays.
struct FSAC_PROGRAMMABLE_CLOCK_SKEW_OP {
    void work(CLOCK_SKEW_OPERATION /*operation*/) const {}
};

/// Every memory slice has a data pin of its own.
struct FSAC_RAM_DUP_DATA_OP {
    bool work() const { return true; }
};

/// No assignment asks for a duplicate.
struct FITCC_USER_ATOM_DUP {
    bool work() const { return true; }
};

/// Power is not modelled.
struct FRAMS_POWER_OPTIMIZATION {
    static bool perform_ram_power_opt() { return true; }
};

/// A logic element takes logic cells as they are.
struct LALE_ATOM_CONVERTER_KR {
    void convert_lcell_to_lm() const {}
};

/// There are no user macros.
namespace LMACRO {
struct MANAGER {
    static bool initialize() { return true; }
};
} // namespace LMACRO
