#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/edits/ftcl_eco_shuffle.h"
#include "fitter/ftcl/placement/ftcl_eco_locations.h"
#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"
#include "fitter/ftcl/placement/ftcl_eco_place_checks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/tcl/interpreter.h"

namespace {

/// A run of commas counts as one.
std::vector<std::string> split_at_commas(const std::string& text)
{
    std::vector<std::string> words = ftcl_eco_split(text, ',');
    if (words.size() > 2)
        words.erase(std::remove(words.begin() + 1, words.end() - 1, ""), words.end() - 1);
    if (words.empty())
        words.emplace_back();
    return words;
}

bool move_to_site(CDB_ATOM_NODE* node, const std::string& name, GID site)
{
    if (FTCL_ECO_CONTEXT::get().set_location(node, site))
        return true;
    if (!l_eco_state.silent)
        ftcl_eco_post_msg(ftcl_msg_eco_failed_placement(name, ftcl_eco_vcm_status_text(VCM_FIND_LOC_RESULT{})));
    return false;
}

/// In an order that is random, but the same for the same box.
bool move_into_box(CDB_ATOM_NODE* node, const std::string& name, const BBOX& box)
{
    std::vector<XY> tiles = ftcl_eco_list_locations(ftcl_eco_limit_search_box(box));
    if (tiles.empty() && !l_eco_state.silent)
        ftcl_eco_post_no_legal_location(node);
    ftcl_eco_shuffle(tiles);
    FTCL_ECO_PLACEMENT_FAILURE_STATS stats;
    for (; !tiles.empty(); tiles.pop_back()) {
        if (const GID site = ftcl_eco_find_site(node, tiles.back(), stats); site != GID::NONE)
            return move_to_site(node, name, site);
    }
    if (!l_eco_state.silent)
        ftcl_eco_post_msg(stats.post_message(name, ftcl_eco_region_to_string(box, true)));
    return false;
}

bool move_by_search(CDB_ATOM_NODE* node, const std::string& name, const std::string& location)
{
    if (!node->is_lcell() && !node->is_ff() && !node->is_logic_module())
        return ftcl_eco_refuse("Unsupported node type for location search: %s", name);
    const std::vector<std::string_view> corners = ftcl_eco_find_coordinates(location, "XYXY");
    const std::optional<std::vector<int>> numbers =
        ftcl_eco_read_coordinates(corners.empty() ? ftcl_eco_find_coordinates(location, "XY") : corners);
    if (!numbers)
        return false;

    BBOX box;
    if (!corners.empty()) {
        box = {(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
        ftcl_debug_print("find_location_at_xy( (%d,%d) - (%d,%d) )", box.x_min, box.y_min, box.x_max, box.y_max);
    } else if (!numbers->empty()) {
        box = BBOX::at({(*numbers)[0], (*numbers)[1]});
        ftcl_debug_print("find_location_at_xy(%d,%d)", box.x_min, box.y_min);
    }
    if (box.is_valid())
        return move_into_box(node, name, box);
    if (!l_eco_state.silent)
        ftcl_eco_post_invalid_location(name, location);
    return false;
}

/// A text that says nothing of a place unplaces the node.
bool move_to(CDB_ATOM_NODE* node, const std::string& name, const std::string& location)
{
    if (const std::optional<GID> site = ftcl_eco_parse_gid(location))
        return move_to_site(node, name, *site);
    if (!ftcl_eco_read_coordinates(ftcl_eco_find_coordinates(location, "XYN")))
        return false;
    if (const std::optional<GID> site = ftcl_eco_parse_location(location)) {
        ftcl_debug_print("Fully specified location %s converted to gid %u", location, *site);
        return move_to_site(node, name, *site);
    }
    return location.starts_with('X') ? move_by_search(node, name, location) : move_to_site(node, name, GID::NONE);
}

bool ftcl_eco_vcm_move_node(ATCL_ARGS& args)
{
    ftcl_debug_print("move_node( %s, %s )", ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2));
    const std::vector<std::string> words = split_at_commas(ftcl_eco_arg(args, 1));
    if (words.size() > 2)
        return ftcl_eco_refuse("ERROR: unexpected extra arguments: %u", words.size());
    const std::string& name = words.front();
    const std::string& location = words.size() == 2 ? words.back() : ftcl_eco_arg(args, 2);
    ftcl_debug_print("==> move_node( %s, %s )", name, location);

    CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name);
    if (!node) {
        ftcl_eco_post_msg(ftcl_msg_eco_node_not_found(name), ftcl_eco_closest_node_phrase(name));
        return false;
    }
    if (!node->is_modifiable())
        return ftcl_eco_refuse("Node %s is read-only", name);
    return move_to(node, name, location);
}

bool ftcl_eco_vcm_unplace_node(ATCL_ARGS& args)
{
    if (!ftcl_eco_arg(args, 2).empty())
        return ftcl_eco_refuse("Error: unplace_node only takes one argument");
    return ftcl_eco_vcm_move_node(args);
}

bool placed_all(const VCM_RESULT& result)
{
    return result.is_ok() ||
           ftcl_eco_refuse("Not every node could be placed: %s", ftcl_eco_vcm_status_text(result.status));
}

bool ftcl_eco_vcm_place_all(ATCL_ARGS& args)
{
    const std::string& list = ftcl_eco_arg(args, 1);
    ftcl_debug_print("place_all( %s )", list);
    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    if (list.empty())
        return placed_all(vcm.place_all());
    const std::optional<std::vector<std::string>> names = atcl_split_list(list);
    if (!names)
        return ftcl_eco_refuse("Error: incorrect arg passed to place_all: %s", list);

    std::vector<ATOM_ID> ids;
    for (const std::string& name : *names) {
        if (CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(name)) {
            vcm.set_location(node, GID::NONE);
            ids.push_back(node->get_id());
        } else {
            ftcl_debug_print("Warning: missing node %s", name);
        }
    }
    return placed_all(vcm.place_nodes(ids));
}

/// The option "placer_mode" adds the atoms' location constraints to the block's rules. A port map follows from the
/// placement, so a check has nothing to keep, and "commit" asks for nothing more.
bool ftcl_eco_vcm_check_placement_legality(ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 1);
    ftcl_debug_print("parse_check_placement_legality( %s, %s )", name, ftcl_eco_arg(args, 2));
    GID site = ftcl_eco_parse_gid(name).value_or(GID::NONE);
    if (site == GID::NONE) {
        const CDB_ATOM_NODE* node = ftcl_eco_node_operand(name);
        if (!node)
            return false;
        if (!node->is_placed())
            return ftcl_eco_refuse("ERROR: can't check placement of unplaced node!");
        site = node->get_location_index();
    }
    const std::vector<std::string> options = split_at_commas(ftcl_eco_arg(args, 2));
    const VCM_PLACEMENT_LEGALITY_MODE mode = std::ranges::count(options, "placer_mode") > 0
                                                 ? VCM_PLACEMENT_LEGALITY_MODE::PLACER
                                                 : VCM_PLACEMENT_LEGALITY_MODE::BLOCK_RULES;
    args.ok(FTCL_ECO_CONTEXT::get().vcm.check_placement_legality(site, mode) == VCM_IMPLEMENT_STATUS::OK);
    return true;
}

bool ftcl_eco_vcm_clear_location_constraints(ATCL_ARGS& args)
{
    const CDB_ATOM_NODE* node = ftcl_eco_require_node(ftcl_eco_arg(args, 1));
    if (node)
        ftcl_eco_clear_constraints(node);
    return node != nullptr;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"move_node", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_move_node},
    {"unplace_node", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_unplace_node},
    {"place_all", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_place_all},
    {"place_nodes", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_place_all},
    {"check_placement_legality", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_check_placement_legality},
    {"check_pl", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_check_placement_legality},
    {"check_lab", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_check_placement_legality},
    {"clear_location_constraints", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_clear_location_constraints},
    {"clear_location_constraint", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_clear_location_constraints},
    {"clear_loc", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_clear_location_constraints},
};

} // namespace
