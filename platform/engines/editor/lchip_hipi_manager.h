#pragma once

#include "platform/core/geometry.h"
#include "platform/core/ids.h"

#include <vector>

class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;

/// The clocks of fabric registers.
class LCHIP_HIPI_MANAGER {
public:
    enum class CONFLICT { NONE, NO_SITE, OTHER_CLOCK };

    struct ANSWER {
        bool can_place;
        CONFLICT conflict;
    };

    explicit LCHIP_HIPI_MANAGER(CDB_CHIP_DB_ENTRY& chip) : m_chip(chip) {}

    /// Whether a register on `site` could have that clock. Whether the site is free is not asked.
    ANSWER can_place(GID site, const CDB_ATOM_OTERM* clock) const;
    /// Where the clock network can deliver this output; empty unless it is routed there.
    std::vector<BBOX> get_routed_clock_region(const CDB_ATOM_OTERM* oterm) const;
    /// Routes the clock of every placed fabric register that lacks one.
    bool commit_clock_routing();

private:
    CDB_CHIP_DB_ENTRY& m_chip;
};
