#include "fitter/ftcl/placement/ftcl_eco_place_candidate.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/box_list.h"
#include "platform/core/settings.h"
#include "platform/netlist/hdb_instance_name.h"
#include "platform/placement/block_legality.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using STATUS = VCM_FIND_LOC_STATUS;

enum SLACK_ENTRY { INPUT_SETUP, INPUT_HOLD, OUTPUT_SETUP, OUTPUT_HOLD };

VCM_FIND_LOC_RESULT move_and_check(CDB_ATOM_NODE* node, GID gid, bool legalize)
{
    FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
    if (!context.set_location(node, gid))
        return {gid, STATUS::NO_EMPTY_LOCATION};
    const VCM_IMPLEMENT_STATUS status = legalize ? context.legalize() : context.vcm.check_placement_legality(gid);
    return {gid, status == VCM_IMPLEMENT_STATUS::OK ? STATUS::SUCCESS : STATUS::IMPLEMENT, status};
}

int worst_setup(const FTCL_ECO_SLACKS& slacks)
{
    return std::min(slacks[INPUT_SETUP], slacks[OUTPUT_SETUP]);
}

std::vector<BBOX> ftcl_eco_intersect_regions(const std::vector<BBOX>& first, const std::vector<BBOX>& second)
{
    return gen_intersect_box_lists(first, second);
}

/// Where all of its global inputs arrive, which may be nowhere. None for a node without one.
std::optional<std::vector<BBOX>> ftcl_eco_get_node_clock_regions(const CDB_ATOM_NODE* node)
{
    const LCHIP_HIPI_MANAGER clocks = FTCL_ECO_CONTEXT::get().vcm.get_hipi_legality();
    std::optional<std::vector<BBOX>> regions;
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        if (const CDB_ATOM_OTERM* source = iterm->is_global() ? iterm->get_source() : nullptr) {
            const std::vector<BBOX> reach = clocks.get_routed_clock_region(source);
            regions = regions ? ftcl_eco_intersect_regions(*regions, reach) : reach;
        }
    }
    return regions;
}

} // namespace

bool ftcl_eco_debug_place_node()
{
    static const bool is_on = cfg_is_on("ftcl_debug_place_node");
    return is_on;
}

VCM_FIND_LOC_RESULT ftcl_eco_move_to_xy(CDB_ATOM_NODE* node, XY tile, bool legalize)
{
    if (ftcl_eco_debug_place_node())
        ftcl_debug_print("gid_after_move: at (%u, %u)", tile.x, tile.y);
    const VCM_FIND_LOC_RESULT found = FTCL_ECO_CONTEXT::get().vcm.find_location_at_xy(node, tile);
    return found.is_success() ? move_and_check(node, found.gid, legalize) : found;
}

VCM_FIND_LOC_RESULT ftcl_eco_place_at_location(CDB_ATOM_NODE* node, GID gid, bool legalize)
{
    if (gid == GID::NONE)
        return {gid, STATUS::SUCCESS};
    if (!place_site_suits(node, gid))
        return {gid, STATUS::NON_LAB_LOCATION};
    if (!CDB_CHIP_DB_ENTRY::get()->get_constraints().allows(node->get_id(), gid))
        return {gid, STATUS::CONSTRAINT_CONFLICT};
    return move_and_check(node, gid, legalize);
}

CDB_ATOM_OTERM* ftcl_eco_get_data_oterm(const CDB_ATOM_NODE* node)
{
    for (const OUTPUT_PORT port : {OUTPUT_PORT::Q, OUTPUT_PORT::COMBOUT, OUTPUT_PORT::SUMOUT}) {
        if (CDB_ATOM_OTERM* oterm = node->get_output_term_by_type(port))
            return oterm;
    }
    return node->oterms().empty() ? nullptr : node->oterms().front();
}

FTCL_ECO_SLACKS ftcl_eco_get_node_slacks(const CDB_ATOM_NODE* node)
{
    FTCL_ECO_SLACKS got_slacks{TIME_UNSET, TIME_UNSET, TIME_UNSET, TIME_UNSET};
    if (!ftcl_eco_require_tdb_netlist())
        return got_slacks;
    const auto note = [&](SLACK_ENTRY entry, PICOSECONDS slack) {
        got_slacks[entry] = std::min(got_slacks[entry], ftcl_eco_slack_or_unset(slack));
    };
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        note(INPUT_SETUP, ftcl_eco_get_iterm_wns(iterm));
        note(INPUT_HOLD, ftcl_eco_get_iterm_hold_slack(iterm));
    }
    const CDB_ATOM_OTERM* output = ftcl_eco_get_data_oterm(node);
    note(OUTPUT_SETUP, ftcl_eco_get_oterm_wns(output));
    note(OUTPUT_HOLD, ftcl_eco_get_oterm_hold_slack(output));
    return got_slacks;
}

int ftcl_eco_get_node_slack(const CDB_ATOM_NODE* node)
{
    return node->is_placed() ? std::ranges::min(ftcl_eco_get_node_slacks(node)) : FTCL_ECO_ILLEGAL_SLACK;
}

bool ftcl_eco_is_better_placement(const FTCL_ECO_PLACEMENT_CANDIDATE& best,
                                  const FTCL_ECO_PLACEMENT_CANDIDATE& candidate)
{
    const int best_slack = std::ranges::min(best.got_slacks);
    const int slack = std::ranges::min(candidate.got_slacks);
    if (best_slack >= 0 && slack >= 0)
        return worst_setup(candidate.got_slacks) > worst_setup(best.got_slacks);
    return slack > best_slack;
}

FTCL_ECO_CLOCK_FAILURE ftcl_eco_get_clock_failure(const CDB_ATOM_NODE* node, const VCM_FIND_LOC_RESULT& result, XY tile)
{
    using KIND = FTCL_ECO_CLOCK_FAILURE::KIND;
    if (result.status != STATUS::CLOCK_ILLEGAL || !node->is_ff())
        return {};
    const std::optional<std::vector<BBOX>> regions = ftcl_eco_get_node_clock_regions(node);
    if (!regions)
        return {};
    if (regions->empty())
        return {KIND::NO_COMMON_REGION, {}};

    const FMAIN_XACTO_REGION allowed{{}, *regions};
    if (!allowed.get_bounding_box().contains(tile))
        return {KIND::OUTSIDE_REGION, {allowed.get_bounding_box()}};
    if (!allowed.contains(tile))
        return {KIND::BETWEEN_REGIONS, *regions};
    return {KIND::ROW_ILLEGAL, {}};
}

void ftcl_eco_count_failure(FTCL_ECO_PLACEMENT_FAILURE_STATS& stats, const CDB_ATOM_NODE* node,
                            const VCM_FIND_LOC_RESULT& result, XY tile)
{
    if (!result.is_success())
        stats.add(result, ftcl_eco_get_clock_failure(node, result, tile));
}

GID ftcl_eco_find_site(CDB_ATOM_NODE* node, XY tile, FTCL_ECO_PLACEMENT_FAILURE_STATS& stats)
{
    const VCM_FIND_LOC_RESULT result = FTCL_ECO_CONTEXT::get().vcm.find_location_at_xy(node, tile);
    ftcl_eco_count_failure(stats, node, result, tile);
    return result.is_success() ? result.gid : GID::NONE;
}

void ftcl_eco_post_no_legal_location(const CDB_ATOM_NODE* node)
{
    ftcl_eco_post_error("ECO: A legal location for %s is not found.", node->get_instance_name()->get_short_hpath());
}

void ftcl_eco_post_invalid_location(std::string_view node_name, std::string_view location)
{
    ftcl_eco_post_msg(
        ftcl_msg_eco_failed_placement(node_name, stl_sprintf("invalid placement location \"%s\"", location)));
}
