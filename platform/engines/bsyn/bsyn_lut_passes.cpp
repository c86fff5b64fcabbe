#include "platform/engines/bsyn/bsyn_passes.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cut_lut_function.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

std::optional<CUT_LUT_FUNCTION> changeable_function_of(const BSYN_SESSION& session, const CDB_ATOM_NODE* atom)
{
    return session.may_change(atom) ? CUT_LUT_FUNCTION::of(atom) : std::nullopt;
}

/// A cell that has outgrown its place goes to the nearest one that can hold it. One that an edit has taken off its
/// site has no place to start from, and the edit is refused.
bool make_room_for(VCM& editor, CDB_ATOM_NODE* cell)
{
    if (!cell->is_placed())
        return false;
    if (place_check_location(cell->get_location_index()) == BLOCK_FAULT::NONE)
        return true;
    const XY tile = *PLACE_DB::get()->get_xy_from_gid(cell->get_location_index());
    if (!editor.set_location(cell, GID::NONE))
        return false;
    const GID site = place_find_nearest_site(cell, tile);
    return site != GID::NONE && editor.set_location(cell, site);
}

bool try_to_collapse(BSYN_SESSION& session, const CDB_ATOM_ITERM* critical)
{
    CDB_ATOM_NODE* cell = critical->get_my_node();
    const CDB_ATOM_OTERM* signal = critical->get_source(CDB_TRAVERSE::LOCAL);
    CDB_ATOM_NODE* driver = signal->get_my_node();
    const std::optional<CUT_LUT_FUNCTION> own = changeable_function_of(session, cell);
    const std::optional<CUT_LUT_FUNCTION> earlier = changeable_function_of(session, driver);
    const std::optional<CUT_LUT_FUNCTION> merged =
        own && earlier && driver != cell ? own->absorbing(signal, *earlier) : std::nullopt;
    return merged && session.try_edit(BSYN_DEMAND::BETTER_SETUP, [&](VCM_IMPLEMENT_ARGS&) {
        merged->write_to(cell);
        if (!driver->has_fanout(CDB_TRAVERSE::LOCAL))
            session.editor().delete_atom(driver);
        return make_room_for(session.editor(), cell);
    });
}

// The later inputs of a LUT are the faster ones.
bool try_to_rotate(BSYN_SESSION& session, const CDB_ATOM_ITERM* critical)
{
    CDB_ATOM_NODE* cell = critical->get_my_node();
    const std::optional<CUT_LUT_FUNCTION> function = changeable_function_of(session, cell);
    if (!function)
        return false;
    CUT_LUT_FUNCTION rotated = *function;
    const auto position = std::ranges::find(rotated.inputs, critical->get_source(CDB_TRAVERSE::LOCAL));
    if (rotated.inputs.end() - position < 2)
        return false;
    std::swap(*position, rotated.inputs.back());
    rotated.mask = function->mask_over(rotated.inputs);
    return session.try_edit(BSYN_DEMAND::BETTER_SETUP, [&](VCM_IMPLEMENT_ARGS&) { return rotated.write_to(cell); });
}

} // namespace

int bsyn_collapse_luts(BSYN_SESSION& session)
{
    return session.improve_critical_inputs(
        [&](const CDB_ATOM_ITERM* iterm) { return try_to_collapse(session, iterm); });
}

int bsyn_rotate_lut_inputs(BSYN_SESSION& session)
{
    return session.improve_critical_inputs([&](const CDB_ATOM_ITERM* iterm) { return try_to_rotate(session, iterm); });
}
