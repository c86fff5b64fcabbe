#pragma once

#include "platform/fitter/packing/fsac_ram_enable_conversion_util.h"

/// Makes the logic cells that combine the enables of a block RAM, on the VH families.
class FDRGN_RAM_ENABLE_CONVERSION_UTIL : public FSAC_RAM_ENABLE_CONVERSION_UTIL {
public:
    /// Makes the one utility of the fit and registers it.
    static void create_utility();

private:
    CDB_ATOM_NODE* create_ram_enable_or_cell(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_NODE* create_ram_enable_and_cell(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_NODE* create_ram_enable_dual_cell(CDB_ATOM_NODE* atom) override;

    CDB_ATOM_NODE* create_ram_enable_cell(const CDB_ATOM_NODE* atom, std::string_view suffix, uint64_t mask);
};
