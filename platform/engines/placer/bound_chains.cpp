#include "platform/engines/placer/bound_chains.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/chains.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

enum class SIDE { BEFORE, AFTER };

int halves_of(const CDB_ATOM_NODE* cell)
{
    return LUT_SIGNALS(cell).takes_whole_element() ? 2 : 1;
}

/// The place next to a placed neighbour in the chain, across the border of its LAB too; NONE when it will not do.
GID site_in_line(CDB_ATOM_NODE* cell, const CDB_ATOM_NODE* neighbour, SIDE side)
{
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    const DYGR_PLACE_INFO& places = chip.get_device().get_place_info();
    const DYGR_PLACE_BLOCK* from = places.get_block(neighbour->get_location_index());
    if (!from)
        return GID::NONE;

    const int first_half = lab_half_of(from->z) / halves_of(neighbour) * halves_of(neighbour);
    const int half = side == SIDE::AFTER ? first_half + halves_of(neighbour) : first_half - halves_of(cell);
    const int labs_on = half < 0 ? -1 : half / LAB_HALVES;
    const XY tile{from->x, from->y + labs_on * CHAIN_STEP};
    const GID site = places.get_gid(DEVICE_ELEMENT::NONE, tile.x, tile.y, lab_lut_place(half - labs_on * LAB_HALVES));
    const bool will_do = place_find_site(cell, tile).status == VCM_FIND_LOC_STATUS::SUCCESS &&
                         chip.get_constraints().allows(cell->get_id(), site) &&
                         place_check_move(cell, site) == BLOCK_FAULT::NONE;
    return will_do ? site : GID::NONE;
}

} // namespace

std::vector<CDB_ATOM_NODE*> place_complete_chains(std::span<CDB_ATOM_NODE* const> atoms)
{
    std::vector<CDB_ATOM_NODE*> homeless;
    const auto follow = [&](CDB_ATOM_NODE* cell, const CDB_ATOM_NODE* neighbour, SIDE side) {
        if (!cell->is_placed())
            cell->set_location_index(site_in_line(cell, neighbour, side));
        if (!place_near({&cell, 1}).empty())
            homeless.push_back(cell);
    };

    std::vector<CDB_ATOM_NODE*> cells;
    std::copy_if(atoms.begin(), atoms.end(), std::back_inserter(cells), lab_stands_on_lut_place);
    for (const std::vector<CDB_ATOM_NODE*>& chain : place_find_chains(cells)) {
        const auto anchor = std::find_if(chain.begin(), chain.end(), [](auto* cell) { return cell->is_placed(); });
        if (anchor == chain.end())
            continue;
        for (auto cell = anchor; cell != chain.begin(); --cell)
            follow(cell[-1], *cell, SIDE::BEFORE);
        for (auto cell = anchor + 1; cell != chain.end(); ++cell)
            follow(*cell, cell[-1], SIDE::AFTER);
    }
    return homeless;
}
