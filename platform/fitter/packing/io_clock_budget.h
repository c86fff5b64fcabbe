#pragma once

#include "platform/core/geometry.h"
#include "platform/core/ids.h"
#include "platform/core/messages.h"
#include "platform/device/block_layout.h"
#include "platform/inert/programming_data.h"

#include <map>
#include <set>

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

/// The different clocks that the registers of one I/O block may have. The tile's other taps are left to its fabric
/// registers.
constexpr size_t IO_BLOCK_CLOCKS = TILE_TAPS - 2;

/// A register that stands in an I/O cell.
bool fsac_is_io_register(const CDB_ATOM_NODE* atom);

/// The clocks of each I/O block: those of the registers that stand there, and those that were promised to others.
class IO_CLOCK_BUDGET {
public:
    /// For a register in the block of `site`. NONE is no block yet, which takes every clock.
    bool can_take(const CDB_ATOM_NODE* reg, GID site) const;
    void take(const CDB_ATOM_NODE* reg, GID site);

private:
    std::map<XY, std::set<const CDB_ATOM_OTERM*>> m_promised;
};

/// The chip's packing rules, on the families with fabric registers.
class LCHIP_MANAGER {
public:
    bool can_pack_atoms(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom) const;
    void pack_atoms(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom);

private:
    IO_CLOCK_BUDGET m_clocks;
};

/// The clocks of the periphery on the other families. What is reserved stays so until `release_clocks`.
class CCLK : public CCLK_PARTIAL_RECONFIGURATION {
public:
    /// Appends the reasons of a refusal.
    static bool can_use_clocks(const CDB_ATOM_NODE* reg, GID site, std::vector<MSG_POST>& reasons);
    static bool can_use_clocks(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom);
    static void use_clocks(const CDB_ATOM_NODE* reg, GID site);
    static void use_clocks(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom);
    static void release_clocks();
};
