// `eco get_info at`: who stands at a location. An empty location is no failure.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_swap.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "fitter/ftcl/reports/post.h"
#include "fitter/ftcl/reports/query_tables.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/placement/place_db.h"
#include "platform/tcl/interpreter.h"

#include <algorithm>

namespace {

constexpr std::string_view NO_ATOM = "No atom found at GID %d";

int coordinate(const ATCL_ARGS& args, int number)
{
    return ftcl_eco_read_int(ftcl_eco_arg(args, number)).value_or(-1);
}

XY read_tile(const ATCL_ARGS& args)
{
    return {coordinate(args, 3), coordinate(args, 4)};
}

bool refuse_location(const std::string& location)
{
    ftcl_eco_post_error("Location %s is not found or not valid", location);
    return false;
}

bool refuse_tile(XY tile)
{
    return refuse_location(stl_sprintf("X%dY%d", tile.x, tile.y));
}

bool answer_paths(const ATCL_ARGS& args, const std::vector<CDB_ATOM_NODE*>& atoms)
{
    std::vector<std::string> paths;
    paths.reserve(atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms)
        paths.push_back(atom->get_string_hpath());
    args.ok_list(paths);
    return true;
}

const CDB_ATOM_NODE* find_atom_or_post_error(GID site)
{
    const CDB_ATOM_NODE* atom = PLACE_DB::get()->get_atom(site);
    if (!atom)
        ftcl_eco_post_error(NO_ATOM, site);
    return atom;
}

bool at_gid(const ATCL_ARGS& args)
{
    const GID site{ftcl_eco_read_uint(ftcl_eco_arg(args, 3)).value_or(UINT32_MAX)};
    if (site == GID::NONE) {
        ftcl_eco_post_error("GID %d is not found or not valid", -1);
        return false;
    }
    if (const CDB_ATOM_NODE* atom = PLACE_DB::get()->get_atom(site))
        return ftcl_eco_answer(args, atom->get_string_hpath());
    ftcl_debug_print(NO_ATOM, site);
    return true;
}

bool at_xy(const ATCL_ARGS& args)
{
    const XY tile = read_tile(args);
    if (tile.x < 0 || tile.y < 0)
        return refuse_tile(tile);
    // They come by z, with the registers on the tile's wires last.
    const std::vector<CDB_ATOM_NODE*> atoms = PLACE_DB::get()->get_atoms_at(tile);
    std::vector<RDB_ROW> rows;
    rows.reserve(atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms)
        rows.push_back({ftcl_eco_get_node_location_name(atom), atom->get_string_hpath()});
    ftcl_eco_report_record_change(
        ftcl_eco_report_make_location_nodes_table("Nodes at " + ftcl_eco_get_tile_name(tile), std::move(rows)),
        atcl_is_ipc_sh_mode());
    return answer_paths(args, atoms);
}

bool at_ale(const ATCL_ARGS& args)
{
    const XY tile = read_tile(args);
    const int ale = coordinate(args, 5);
    if (tile.x < 0 || tile.y < 0 || ale < 0)
        return refuse_location(stl_sprintf("X%dY%dN%d", tile.x, tile.y, ale));
    if (ale >= LAB_ALES)
        return answer_paths(args, {});

    const GID first_register =
        ftcl_eco_get_device().get_place_info().get_gid(DEVICE_ELEMENT::LAB_FF, tile.x, tile.y, ale * ALE_PLACES + 1);
    std::vector<CDB_ATOM_NODE*> atoms = PLACE_DB::get()->get_ale_atoms_of(first_register);
    if (ftcl_eco_arg(args, 6) == "include_lab_hipi")
        std::ranges::copy(ftcl_eco_get_lab_hipi_drivers(atoms), std::back_inserter(atoms));
    return answer_paths(args, atoms);
}

bool at_location_name(const ATCL_ARGS& args)
{
    const std::string& location = ftcl_eco_arg(args, 3);
    const GID site = ftcl_eco_parse_site_name(location).value_or(GID::NONE);
    if (site == GID::NONE)
        return refuse_location(location);
    const CDB_ATOM_NODE* atom = find_atom_or_post_error(site);
    if (!atom)
        return false;
    ftcl_eco_post_message("info", "%s is placed at %s", atom->get_string_hpath(), location);
    return ftcl_eco_answer(args, atom->get_string_hpath());
}

bool at_xyz(const ATCL_ARGS& args)
{
    const XY tile = read_tile(args);
    const int z = coordinate(args, 5);
    const GID site =
        z < 0 ? GID::NONE : ftcl_eco_get_device().get_place_info().get_gid(DEVICE_ELEMENT::NONE, tile.x, tile.y, z);
    if (site == GID::NONE)
        return refuse_tile(tile);
    const CDB_ATOM_NODE* atom = find_atom_or_post_error(site);
    return atom && ftcl_eco_answer(args, atom->get_string_hpath());
}

constexpr FTCL_ECO_INFO_KEY MODES[] = {
    {"gid", at_gid},
    {"xy", at_xy},
    {"lab", at_xy},
    {"ale", at_ale},
    {"alm", at_ale},
    {"xyz", at_xyz},
    {"loc", at_location_name},
    {"location_name", at_location_name},
};

bool get_at(const ATCL_ARGS& args)
{
    const std::string& word = ftcl_eco_arg(args, 2);
    const auto* mode = std::ranges::find(MODES, word, &FTCL_ECO_INFO_KEY::name);
    return mode != std::end(MODES) ? mode->handler(args) : ftcl_eco_refuse("Unexpected get_info at mode %s", word);
}

const FTCL_ECO_INFO_KEYS l_keys{{"at", get_at}};

} // namespace
