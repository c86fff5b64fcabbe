#include "platform/fitter/packing/fsac_chain_loc_propagate_op.h"

#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/logic_element.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_set>

namespace {

/// The half at which each cell stands when the head stands at 0.
std::vector<int> halves_along(const CDB_ATOM_NETLIST& top, const std::vector<ATOM_ID>& chain)
{
    std::vector<int> halves;
    int next = 0;
    for (const ATOM_ID id : chain) {
        const CDB_ATOM_NODE* cell = top.get_atom_by_id(id);
        const int width = cell && LUT_SIGNALS(cell).takes_whole_element() ? 2 : 1;
        next += next % width;
        halves.push_back(std::exchange(next, next + width));
    }
    return halves;
}

void lock_in_line(CDB_CHIP_DB_ENTRY& chip, const std::vector<ATOM_ID>& chain, size_t anchor)
{
    PLACE_CONSTRAINTS& constraints = chip.get_constraints();
    const DYGR_PLACE_INFO& places = chip.get_device().get_place_info();
    const FMAIN_LOCKED_CONSTRAINT where = constraints.get(chain[anchor]).locked.begin()->second;
    const std::vector<int> halves = halves_along(*chip.get_atom_netlist(), chain);
    const DYGR_PLACE_BLOCK* site = places.get_block(where.site);
    const int anchor_half = site ? lab_half_of(site->z) : halves[anchor] % LAB_HALVES;

    for (size_t n = 0; n < chain.size(); ++n) {
        const int half = anchor_half + halves[n] - halves[anchor];
        const int labs_on = (half < 0 ? half - LAB_HALVES + 1 : half) / LAB_HALVES;
        const XY tile{where.box.x_min, where.box.y_min + labs_on * CHAIN_STEP};
        if (!constraints.get(chain[n]).has_locked_constraint() && constraints.allows(chain[n], tile) &&
            chip.get_device().get_element_enum(places.get_top_level_gid(tile)) == DEVICE_ELEMENT::LAB)
            constraints.lock(chain[n], CONSTRAINT_SOURCE::USER_LOCATION_SECONDARY, {BBOX::at(tile)});
    }
}

} // namespace

bool FSAC_CHAIN_LOC_PROPAGATE_OP::work()
{
    std::vector<std::vector<ATOM_ID>> chains;
    std::unordered_set<const CDB_ATOM_NODE*> visited;
    for (const CDB_ATOM_NODE* head : m_env->get_atom_netlist()->modifiable_nodes()) {
        if (!is_chain_head(head))
            continue;
        std::vector<ATOM_ID>& chain = chains.emplace_back();
        for (const CDB_ATOM_NODE* cell = head; cell && cell->is_lcell() && cell->is_modifiable();
             cell = get_next_chain_atom(cell)) {
            if (!visited.insert(cell).second)
                break;
            chain.push_back(cell->get_id());
        }
    }
    m_env->get_design()->set_chains(std::move(chains));
    return true;
}

void fsac_propagate_chain_constraints(CDB_CHIP_DB_ENTRY& chip, const std::vector<ATOM_ID>& chain)
{
    PLACE_CONSTRAINTS& constraints = chip.get_constraints();
    const auto located =
        std::ranges::find_if(chain, [&](ATOM_ID id) { return constraints.get(id).has_locked_constraint(); });
    if (located != chain.end()) {
        lock_in_line(chip, chain, static_cast<size_t>(located - chain.begin()));
        return;
    }
    const auto member = std::ranges::find_if(chain, [&](ATOM_ID id) { return constraints.get(id).has_corral(); });
    for (const ATOM_ID id : chain)
        if (member != chain.end() && !constraints.get(id).has_corral())
            constraints.set(id, constraints.get(*member));
}
