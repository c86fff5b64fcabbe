#include "platform/timing/sta_time_borrowing.h"

#include "platform/core/settings.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/sta_slack_calculator.h"
#include "platform/timing/tdb_cell_model.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

/// Each pass lets a shortage travel one register further down a pipeline.
constexpr int MAX_PASSES = 32;

/// How much more the register should borrow at that corner. Taking no more than half of the difference keeps the paths
/// after it from becoming the worse ones.
PICOSECONDS wanted_borrow(const TDB_NODE& keeper, TDB_CORNER corner)
{
    const STA_SLACK_CALCULATOR slacks;
    const STA_SCOPE scope = STA_SCOPE::setup(corner);
    const PICOSECONDS before = slacks.get_worst_slack(&keeper, scope).value_or(0);
    if (before >= 0)
        return 0;
    PICOSECONDS wanted = -before;
    for (const TDB_EDGE* launch : keeper.fanout())
        if (const auto after = slacks.get_worst_slack(launch, scope))
            wanted = std::min(wanted, (*after - before) / 2);
    return std::max(wanted, 0);
}

/// Answers whether any value grew.
bool borrow_more(const std::vector<TDB_NODE*>& keepers, TDB_BORROW_DB& borrow)
{
    bool has_grown = false;
    for (const TDB_NODE* keeper : keepers) {
        const TDB_DELAYS limit = tdb_max_borrow(*keeper->get_atom());
        for (const TDB_CORNER corner : TDB_CORNERS) {
            const PICOSECONDS wanted = wanted_borrow(*keeper, corner);
            if (wanted == 0)
                continue;
            PICOSECONDS& value = borrow[keeper->get_atom()->get_id()][index_of(corner)];
            has_grown |= value < limit[index_of(corner)];
            value = std::min(value + wanted, limit[index_of(corner)]);
        }
    }
    return has_grown;
}

/// Fast Preservation judges a register by what it borrows and by its pulse, and reads both from the atom: the borrow
/// as the most over the corners, and the pulse width set even where it is the default.
void store_on_atom(CDB_ATOM_NODE& atom, const TDB_BORROW_DB& borrow)
{
    const auto stored = borrow.find(atom.get_id());
    const PICOSECONDS most = stored == borrow.end() ? 0 : std::ranges::max(stored->second);
    atom.set_parameter(ATOM_PARAMETER::TIME_BORROW, most);
    atom.set_parameter(ATOM_PARAMETER::PULSE_WIDTH, atom.get_parameter(ATOM_PARAMETER::PULSE_WIDTH));
}

} // namespace

bool sta_check_if_allow_bafmax_run()
{
    return cfg_is_on("sta_allow_bafmax_run", true);
}

std::vector<TDB_CORNER> sta_get_default_timing_models(bool with_hold_only_corners)
{
    std::vector<TDB_CORNER> corners;
    for (const TDB_CORNER corner : TDB_CORNERS)
        if (with_hold_only_corners || !FDI_TIMING_MODEL::get_timing_model(corner).is_hold_only)
            corners.push_back(corner);
    return corners;
}

TDB_DELAYS sta_get_max_borrow(const CDB_ATOM_NODE* atom)
{
    return tdb_max_borrow(*atom);
}

void sta_compute_optimal_time_borrowing()
{
    TDB_MANAGER& manager = *TDB_MANAGER::get();
    const STA_BORROW_MODE mode = manager.get_borrow_mode();
    sta_create_empty_borrow_db();
    manager.set_borrow_mode(STA_BORROW_MODE::BORROW_COMPUTE);

    std::vector<TDB_NODE*> keepers = manager.get_or_create_tdb_netlist().endpoints();
    std::erase_if(keepers, [](const TDB_NODE* keeper) { return tdb_max_borrow(*keeper->get_atom()) == TDB_DELAYS{}; });
    TDB_BORROW_DB borrow;
    for (int pass = 0; pass < MAX_PASSES && borrow_more(keepers, borrow); ++pass)
        manager.set_borrow_db(borrow);
    manager.set_borrow_mode(mode);
    for (TDB_NODE* keeper : keepers)
        store_on_atom(*keeper->get_atom(), borrow);
}

void sta_create_empty_borrow_db()
{
    TDB_MANAGER& manager = *TDB_MANAGER::get();
    const TDB_BORROW_DB previous = manager.get_borrow_db();
    manager.set_borrow_db({});
    if (previous.empty())
        return;
    for (TDB_NODE* keeper : manager.get_or_create_tdb_netlist().endpoints())
        if (previous.contains(keeper->get_atom()->get_id()))
            store_on_atom(*keeper->get_atom(), {});
}

bool sta_clip_borrow(CDB_ATOM_NODE* atom, TDB_CORNER corner)
{
    TDB_MANAGER& manager = *TDB_MANAGER::get();
    const auto stored = manager.get_borrow_db().find(atom->get_id());
    if (stored == manager.get_borrow_db().end())
        return false;
    const PICOSECONDS limit = tdb_max_borrow(*atom)[index_of(corner)];
    if (stored->second[index_of(corner)] <= limit)
        return false;
    TDB_BORROW_DB borrow = manager.get_borrow_db();
    borrow[atom->get_id()][index_of(corner)] = limit;
    store_on_atom(*atom, borrow);
    manager.set_borrow_db(std::move(borrow));
    return true;
}
