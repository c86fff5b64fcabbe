#pragma once

// Objects that a fit registers with FMAIN_ENV, and that no engine of this platform calls.

class FSAC_ATOM_DUP_UTILITY {};
class FSAC_RAM_PACKING_CHECK_BODY {};
class FSAC_VH_MERGE_RAM_OP_BODY {};
class FSAC_CLKBUF_FIX_ATOM_NETLIST {};
class FSAC_GND_LCELL_MANAGER {};
class FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY {};
class FITCC_REGISTER_PACKING_HINTS_FOR_VPR {};

class FITCC_LUT_RAM_UTILITY {
public:
    enum class OUTPUT_PACKING { FULLY_OPPORTUNISTIC = 0, RESTRICTED = 6 };

    explicit FITCC_LUT_RAM_UTILITY(OUTPUT_PACKING /*packing*/) {}
    void flush_reports() const {}
};

/// Power is not modelled.
class FITCC_PDC_UTILITY {
public:
    bool extra_effort_pdc_is_on() const { return false; }
    void load_signal_activity_data() const {}
};
