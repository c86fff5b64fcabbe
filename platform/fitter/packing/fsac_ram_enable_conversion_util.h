#pragma once

#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/netlist/cdb_atom_terminals.h"

class FITCC_DESIGN;
class FITCC_ENV;

/// Rewires block RAMs for the families whose memory is only at rest while its clock enables are low. The function stays
/// the same.
class FMAIN_RAM_ENABLE_CONVERSION_UTIL {
public:
    virtual ~FMAIN_RAM_ENABLE_CONVERSION_UTIL() = default;
    virtual bool do_any_block_rams_need_netlist_updates() const = 0;
    virtual void perform_ram_enable_conversion() = 0;
};

/// When both ports have an enable of their own and share their clock enable, that becomes "either port is in use" (the
/// dual conversion). Otherwise a port that has both takes their product as its clock enable. Slices that could share a
/// block share the new cells, and so still can.
class FSAC_RAM_ENABLE_CONVERSION_UTIL : public FMAIN_RAM_ENABLE_CONVERSION_UTIL {
public:
    static void destroy_utility();

    FSAC_RAM_ENABLE_CONVERSION_UTIL();
    ~FSAC_RAM_ENABLE_CONVERSION_UTIL() override;

    bool do_any_block_rams_need_netlist_updates() const override;
    void perform_ram_enable_conversion() override;

protected:
    // Each makes an unconnected logic cell beside the RAM.

    /// A or B
    virtual CDB_ATOM_NODE* create_ram_enable_or_cell(CDB_ATOM_NODE* atom) = 0;
    /// A and B
    virtual CDB_ATOM_NODE* create_ram_enable_and_cell(CDB_ATOM_NODE* atom) = 0;
    /// (A or B) and C
    virtual CDB_ATOM_NODE* create_ram_enable_dual_cell(CDB_ATOM_NODE* atom) = 0;

    /// FMAIN_ENV owns it.
    static FSAC_RAM_ENABLE_CONVERSION_UTIL* s_utility;

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    FITCC_RDB_TABLE m_rdb_table;

private:
    using HOOK = CDB_ATOM_NODE* (FSAC_RAM_ENABLE_CONVERSION_UTIL::*)(CDB_ATOM_NODE*);
    struct ENABLE_CELL {
        HOOK hook;
        std::vector<CDB_SIGNAL> inputs;
        CDB_ATOM_NODE* cell;
    };

    void do_wren_conversion(CDB_ATOM_NODE* ram);
    void do_rden_conversion(CDB_ATOM_NODE* ram);
    void do_dual_conversion(CDB_ATOM_NODE* ram);
    void fold_into_clock_enable(CDB_ATOM_NODE* ram, INPUT_PORT enable, INPUT_PORT clock_enable);
    CDB_ATOM_OTERM* find_or_make_cell(HOOK hook, CDB_ATOM_NODE* ram, const std::vector<INPUT_PORT>& ports);

    /// Those of the conversion that is running.
    std::vector<ENABLE_CELL> m_cells;
};
