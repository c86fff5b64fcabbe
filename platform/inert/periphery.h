#pragma once

// The device has no transceivers, no I/O standards and no floorplan apart from the placement.

class CIO {
public:
    static bool translate_current_strengths() { return true; }
    static void report_io_rules() {}
};

class HSSI_KR_TX_DESKEW_OP {
public:
    bool init() const { return false; }
    void work() const {}
};

class HSSI_VH_TX_DESKEW_OP {
public:
    bool init() const { return false; }
    void work() const {}
};

inline void hssi_legality_checker_are_coreclk_connections_valid() {}

class PCC_PERIPH_FLOW {
public:
    static bool pre_regpack() { return true; }
    static bool post_plan_rerun_fpp() { return true; }
    static bool early_place_load() { return true; }
    static bool late_place_load() { return true; }
};

class FITCC_PERIPHERY_FLOW {
public:
    virtual ~FITCC_PERIPHERY_FLOW() = default;
    void flush_atom_mod_report() {}
};

/// Row clocks are routed like any other connection.
inline void lchip_route_rowclocks() {}
inline void lchip_unroute_rowclocks() {}
