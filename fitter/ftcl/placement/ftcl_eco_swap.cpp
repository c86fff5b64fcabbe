#include "fitter/ftcl/placement/ftcl_eco_swap.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

struct MOVE {
    CDB_ATOM_NODE* atom;
    GID site;
};

/// Null unless it is a sub-location of a LAB.
const DYGR_PLACE_BLOCK* find_lab_place(GID site)
{
    const DEV_DEVICE& device = ftcl_eco_get_device();
    const DYGR_PLACE_BLOCK* place = device.get_place_info().get_block(site);
    return place && device.get_element_enum(place->parent) == DEVICE_ELEMENT::LAB ? place : nullptr;
}

bool is_tied_to_its_place(const CDB_ATOM_NODE* atom)
{
    return atom->is_lutram() ||
           ((atom->is_lcell() || atom->is_logic_module()) && CUT_LCELL_UTIL::is_atom_part_of_chain(atom));
}

bool can_swap(GID site)
{
    const DYGR_PLACE_BLOCK* place = find_lab_place(site);
    return place && !lab_is_fabric_place(place->z) &&
           std::ranges::none_of(PLACE_DB::get()->get_ale_atoms_of(site), is_tied_to_its_place);
}

/// The fabric position in front of the synchronous clear or the enable of the half that the register feeds first,
/// wherever the element of that half goes.
GID fabric_site_for(const CDB_ATOM_NODE* fabric_register, GID lab, const std::vector<MOVE>& moves)
{
    const CDB_ATOM_OTERM* oterm = fabric_register->get_output_term_by_type(OUTPUT_PORT::Q);
    MSG_ASSERT(oterm);
    const CDB_ATOM_ITERM* fanout_iterm = oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    MSG_ASSERT(fanout_iterm);
    const CDB_ATOM_NODE* sink = fanout_iterm->get_my_node();
    const auto moved = std::ranges::find(moves, sink, &MOVE::atom);
    const DYGR_PLACE_BLOCK* place = find_lab_place(moved == moves.end() ? sink->get_location_index() : moved->site);
    MSG_ASSERT(place);
    const int half = lab_half_of(place->z);
    const bool is_sync_clear = fanout_iterm->is_used_as(INPUT_PORT::SCLR);
    return place_site_of(lab, is_sync_clear ? lab_sync_clear_fabric_place(half) : lab_enable_fabric_place(half));
}

/// Every atom keeps its offset in the element.
void plan_cell_moves(GID from, GID to, std::vector<MOVE>& moves)
{
    const DYGR_PLACE_BLOCK& target = *find_lab_place(to);
    for (CDB_ATOM_NODE* atom : PLACE_DB::get()->get_ale_atoms_of(from)) {
        const int z = find_lab_place(atom->get_location_index())->z;
        const int shift = (lab_ale_of(target.z) - lab_ale_of(z)) * ALE_PLACES;
        moves.push_back({atom, place_site_of(target.parent, z + shift)});
    }
}

void plan_fabric_register_moves(GID from, GID to, std::vector<MOVE>& moves)
{
    const GID lab = find_lab_place(to)->parent;
    for (CDB_ATOM_NODE* driver : ftcl_eco_get_lab_hipi_drivers(PLACE_DB::get()->get_ale_atoms_of(from)))
        moves.push_back({driver, fabric_site_for(driver, lab, moves)});
}

GID read_site(const std::string& text)
{
    if (const GID site = ftcl_eco_parse_gid(text).value_or(GID::NONE); site != GID::NONE)
        return site;
    if (const std::optional<GID> site = ftcl_eco_parse_site_name(text))
        return *site;
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(text);
    return node ? node->get_location_index() : GID::NONE;
}

bool ftcl_eco_vcm_swap_ales(ATCL_ARGS& args)
{
    for (const int at : {1, 2})
        if (read_site(ftcl_eco_arg(args, at)) == GID::NONE)
            return ftcl_eco_refuse("%s names no site and no placed node", ftcl_eco_arg(args, at));
    return ftcl_eco_swap_ales(read_site(ftcl_eco_arg(args, 1)), read_site(ftcl_eco_arg(args, 2)));
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"swap_ales", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_swap_ales},
    {"swap_alms", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_swap_ales},
};

} // namespace

std::vector<CDB_ATOM_NODE*> ftcl_eco_get_lab_hipi_drivers(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    std::vector<CDB_ATOM_NODE*> drivers;
    for (const CDB_ATOM_NODE* atom : atoms) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            CDB_ATOM_NODE* driver = iterm->get_source() ? iterm->get_source()->get_my_node() : nullptr;
            if (driver && CUT_ATOM_UTIL::is_hipi_marked_reg(driver) && find_lab_place(driver->get_location_index()) &&
                std::ranges::count(drivers, driver) == 0)
                drivers.push_back(driver);
        }
    }
    return drivers;
}

bool ftcl_eco_swap_ales(GID a, GID b)
{
    if (!can_swap(a) || !can_swap(b))
        return ftcl_eco_refuse(
            "Only the cells of a LAB swap, and neither a LUT RAM, a chained cell nor a fabric register");
    std::vector<MOVE> moves;
    plan_cell_moves(a, b, moves);
    plan_cell_moves(b, a, moves);
    plan_fabric_register_moves(a, b, moves);
    plan_fabric_register_moves(b, a, moves);

    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    CHECKPOINT_GUARD rollback(vcm);
    const auto lift = [&](const MOVE& move) { return vcm.set_location(move.atom, GID::NONE); };
    const auto put_down = [&](const MOVE& move) { return vcm.set_location(move.atom, move.site); };
    if (!std::ranges::all_of(moves, lift) || !std::ranges::all_of(moves, put_down))
        return ftcl_eco_refuse("A cell of the swap cannot stand in the place of the other");
    rollback.dismiss();
    return true;
}
