#pragma once

#include "platform/core/enums/device_element.h"
#include "platform/core/ids.h"
#include "platform/device/dev_parameters.h"

#include <span>
#include <string_view>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

// The one set of rules for what may share a block. The placer, the editor and the packing faces all ask here.

enum class BLOCK_FAULT {
    NONE,
    WRONG_SITE,      ///< The site is not of the atom's kind, or is reserved.
    SITE_TAKEN,      ///< Two atoms on it, or a LUT beside one that takes the whole element.
    ALE_INPUTS,      ///< The LUTs of an element need more pins than it has.
    ALE_CONTROLS,    ///< The registers of a half differ in clock, enable or clear.
    CHAIN,           ///< A carry or share link skips a place, or two enter or leave the LAB.
    LAB_CONTROLS,    ///< Too many different clocks, enables or clears.
    LAB_INPUTS,      ///< Too many different signals enter.
    SHARED_PORTS,    ///< Memory slices of one block differ on an input that they share.
    FABRIC_REGISTER, ///< It has inputs, or feeds sinks, that its site cannot serve.
    FABRIC_CLOCK,    ///< Its pulse mux carries another clock.
};

/// For a message, such as "the location is taken".
std::string_view place_describe(BLOCK_FAULT fault);

struct PLACED_ATOM {
    CDB_ATOM_NODE* atom;
    int z;
};

/// The sub-locations of a block follow it in gid order.
constexpr GID place_site_of(GID block, int z)
{
    return block_gid(index_of(block) + 1 + z);
}

/// The kind of site that an atom needs; NONE for ports, boxes and fabric registers.
DEVICE_ELEMENT place_site_kind(const CDB_ATOM_NODE* atom);
bool place_site_suits(const CDB_ATOM_NODE* atom, GID site);

/// Whether two LUTRAMs, or two RAM slices, agree on every input that their block shares.
bool place_can_share_ports(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);

/// Whether the block has rules beyond one atom a place: a LAB, a memory block or an I/O block.
bool place_has_block_rules(DEVICE_ELEMENT top_level_kind);
/// Whether these atoms could stand together in a top-level block, wherever they stand now.
BLOCK_FAULT place_check_block(GID block, std::span<const PLACED_ATOM> atoms);
/// The rules of one logic element alone.
BLOCK_FAULT place_check_ale(std::span<const PLACED_ATOM> atoms);

/// The atoms that stand in a top-level block now, by z.
std::vector<PLACED_ATOM> place_occupants(GID block, const CDB_ATOM_NODE* except = nullptr);

/// The block around `site`, or the fabric-register site itself, as it is now.
BLOCK_FAULT place_check_location(GID site);
/// As it would be with `atom` moved to `site`. Moves nothing.
BLOCK_FAULT place_check_move(CDB_ATOM_NODE* atom, GID site);

/// What it takes to place a netlist, for choosing a device. Counts a pin for each port.
DEV_DEMAND place_estimate_demand(const CDB_ATOM_NETLIST& top);
