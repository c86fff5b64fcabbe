#include "fitter/ftcl/taps/ftcl_eco_scopelink_hipi.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"

#include <algorithm>

namespace {

/// The registers behind a connected port of a partition.
struct PIPELINE {
    const CDB_ATOM_NODE* port;
    std::vector<CDB_ATOM_NODE*> registers;
    std::vector<CDB_ATOM_NODE*> hipis;

    /// Where the route that carries the last fabric register ends.
    CDB_ATOM_ITERM* get_route_terminal() const { return hipis.back()->get_single_oterm()->get_first_fanout(); }
    bool has_route() const { return !hipis.empty() && get_route_terminal(); }
};

std::vector<PIPELINE> pipelines_of(const FTCL_ECO_TAPS& taps)
{
    std::vector<PIPELINE> pipelines;
    for (const FTCL_ECO_TAP_CONNECTION& tap : taps) {
        const CDB_ATOM_NODE* port = tap.find_port();
        if (!port || ftcl_eco_slk_is_periphery_tap(port) || !ftcl_eco_slk_tap_end(port))
            continue;
        PIPELINE pipeline{port, ftcl_eco_slk_pipeline_ffs_after_port(port), {}};
        std::ranges::copy_if(pipeline.registers, std::back_inserter(pipeline.hipis), CUT_ATOM_UTIL::is_hipi_marked_reg);
        if (!pipeline.registers.empty())
            pipelines.push_back(std::move(pipeline));
    }
    return pipelines;
}

bool ftcl_eco_slk_hipi_gid_usable(GID gid, const CDB_ATOM_NODE* hipi)
{
    if (!PLACE_DB::get()->get_device().is_hipi_gid(gid))
        return ftcl_eco_refuse("GQ: gid=%u, usable=%d, reason=%s", gid, 0, "non-hipi-wire");
    const LCHIP_HIPI_MANAGER::ANSWER answer =
        FTCL_ECO_CONTEXT::get().vcm.get_hipi_legality().can_place(gid, hipi->get_source_of(INPUT_PORT::CLK));
    ftcl_debug_print("GQ: gid=%u, usable=%d, reason=%d", gid, answer.can_place, static_cast<int>(answer.conflict));
    return answer.can_place;
}

/// The free elements that lead to this input and nowhere else, from the input back.
std::vector<GID> private_path_to(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    std::vector<GID> path;
    for (RECORD_ID record = routing.find(iterm); record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        if (routing.get_child_count(record) > 1 || (routing.is_element(record) && routing.get_register(record)))
            break;
        if (routing.is_element(record))
            path.push_back(routing.get_gid(record));
    }
    return path;
}

bool assign_positions(const PIPELINE& pipeline, const std::vector<GID>& path, const std::vector<bool>& is_usable)
{
    size_t last = path.size();
    for (size_t index = 0; index < pipeline.hipis.size(); ++index) {
        const std::optional<size_t> position =
            ftcl_eco_slk_next_hipi_position(is_usable, last, pipeline.hipis.size() - index);
        if (!position)
            return ftcl_eco_refuse(last == 0 ? "Fail - ran out of GIDs?"
                                             : "Fail - ran out of GIDs due to unuseable locations?");
        last = *position;
        CDB_ATOM_NODE* hipi = pipeline.hipis[index];
        ftcl_debug_print("Move HIPI %d idx=%d id=%d to gid %u", index, last, hipi->get_id(), path[last]);
        if (!FTCL_ECO_CONTEXT::get().set_location(hipi, path[last]))
            return ftcl_eco_refuse("Fail - VCM rejected move node %d to gid %u", hipi->get_id(), path[last]);
    }
    return true;
}

bool reseat_hipis(const PIPELINE& pipeline)
{
    std::vector<GID> old_sites;
    for (CDB_ATOM_NODE* hipi : pipeline.hipis) {
        if (hipi->is_placed())
            old_sites.push_back(hipi->get_location_index());
        FTCL_ECO_CONTEXT::get().set_location(hipi, GID::NONE);
    }

    const std::vector<GID> path = private_path_to(pipeline.get_route_terminal());
    std::vector<bool> is_usable;
    for (GID gid : path) {
        std::erase(old_sites, gid);
        is_usable.push_back(ftcl_eco_slk_hipi_gid_usable(gid, pipeline.hipis.back()));
    }
    const auto usable = static_cast<size_t>(std::count(is_usable.begin(), is_usable.end(), true));
    ftcl_debug_print(
        "Found %u locations that could support hipi on current routing (%u gids on routing path, %u hipis)", usable,
        path.size(), pipeline.hipis.size());
    if (usable < pipeline.hipis.size())
        return ftcl_eco_refuse("Fail - insufficient gids found! num_hipi=%u, num_gids=%u", pipeline.hipis.size(),
                               usable);
    if (!old_sites.empty())
        return ftcl_eco_refuse("Fail - not all hipis encountered on path!");
    return assign_positions(pipeline, path, is_usable);
}

void spread_along_route(const PIPELINE& pipeline)
{
    const CDB_ATOM_NODE* port = pipeline.port;
    ftcl_debug_print("Manual HIPI replacement beginning for tap %d %s (%u pipeline ffs)", port->get_id(),
                     port->get_string_hpath(), pipeline.registers.size());
    for (const CDB_ATOM_NODE* node : pipeline.registers)
        ftcl_debug_print("\tpipeline_ff: %d is_hipi=%d %s", node->get_id(), CUT_ATOM_UTIL::is_hipi_marked_reg(node),
                         node->get_string_hpath());
    if (!pipeline.has_route())
        return;

    FTCL_ECO_ROLLBACK rollback;
    if (reseat_hipis(pipeline))
        rollback.dismiss();
    else
        ftcl_debug_print("Manual HIPI replacement failed for tap %d %s - restore original HIPI placement!",
                         port->get_id(), port->get_string_hpath());
}

void spread_all_along_routes(Tcl_Interp* interp, const std::vector<PIPELINE>& pipelines)
{
    FTCL_ECO_ROLLBACK rollback;
    std::ranges::for_each(pipelines, spread_along_route);
    if (ftcl_eco_eval_int(interp, {"eco", "legalize"}))
        rollback.dismiss();
    else
        ftcl_debug_print("Manual HIPI replacement failed to legalize - restore all original HIPI placements!");
}

std::optional<std::vector<VODAZ::DELAY_BUDGET>> current_delays_of(const PIPELINE& pipeline)
{
    VODAZ::DELAY_BUDGETS delays;
    if (!FTCL_ECO_CONTEXT::get().vcm.get_current_delays_for_connection(pipeline.get_route_terminal(), delays))
        ftcl_debug_print("Failed to get current delays for tap: %s", pipeline.port->get_string_hpath());
    else if (!delays.contains(pipeline.get_route_terminal()))
        ftcl_debug_print("Failed to get current delays for tap (missing): %s", pipeline.port->get_string_hpath());
    else
        return delays[pipeline.get_route_terminal()];
    return std::nullopt;
}

/// Asks the router for segments of equal delay, with a little more room after each failure.
void reroute_with_even_delays(Tcl_Interp* interp, const PIPELINE& pipeline)
{
    constexpr int ATTEMPTS = 10;
    constexpr PICOSECONDS RELAXATION = 200;
    constexpr PICOSECONDS LONGEST_WITHOUT_MINIMUM = 1000;

    const auto delays = pipeline.has_route() ? current_delays_of(pipeline) : std::nullopt;
    if (!delays)
        return;
    PICOSECONDS total = 0;
    for (const VODAZ::DELAY_BUDGET& delay : *delays)
        total += delay.max == TIME_UNSET ? 0 : delay.max;
    const PICOSECONDS share = total / static_cast<PICOSECONDS>(pipeline.hipis.size() + 1);

    FTCL_ECO_ROLLBACK rollback;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const PICOSECONDS max = share + attempt * RELAXATION;
        const VODAZ::DELAY_BUDGET budget{max > LONGEST_WITHOUT_MINIMUM ? max / 2 : TIME_UNSET, max};
        for (size_t index = 0; index < delays->size(); ++index) {
            const CDB_ATOM_NODE* node = pipeline.registers[std::min(index, pipeline.registers.size() - 1)];
            ftcl_debug_print("iter %d set_delay_budget %d (%d,%d) -> (%d,%d) %s", attempt, node->get_id(),
                             (*delays)[index].min, (*delays)[index].max, budget.min, budget.max,
                             node->get_string_hpath());
        }
        FTCL_ECO_CONTEXT& context = FTCL_ECO_CONTEXT::get();
        context.reroute(pipeline.get_route_terminal());
        context.implement_args.delay_budgets[pipeline.get_route_terminal()].assign(delays->size(), budget);
        if (ftcl_eco_eval_int(interp, {"eco", "legalize"})) {
            rollback.dismiss();
            return;
        }
    }
    ftcl_debug_print("Restore original routing - fixup hipi failed!");
}

} // namespace

std::optional<size_t> ftcl_eco_slk_next_hipi_position(const std::vector<bool>& is_usable, size_t last, size_t remaining)
{
    if (last == 0)
        return std::nullopt;
    const size_t ideal = last - std::max<size_t>(last / (remaining + 1), 1);
    for (size_t position = ideal; position < last; ++position) {
        if (is_usable[position])
            return position;
    }
    for (size_t position = ideal; position-- > 0;) {
        if (is_usable[position])
            return position;
    }
    return std::nullopt;
}

void fixup_hipi_pipeline_locations(Tcl_Interp* interp, const FTCL_ECO_TAPS& taps)
{
    GEN_PROFILE_SCOPE scope("FTCL", "fixup_hipi_pipeline_locations");
    if (cfg_is_on("ftcl_eco_scopelink_debug"))
        ftcl_eco_eval_int(interp, {"eco", "debug_dump", "pre_fixup_hipi"});

    const std::vector<PIPELINE> pipelines = pipelines_of(taps);
    if (cfg_is_on("ftcl_eco_slk_manual_hipi_fixup", true))
        spread_all_along_routes(interp, pipelines);
    if (cfg_is_on("ftcl_eco_slk_db_reroute")) {
        for (const PIPELINE& pipeline : pipelines)
            reroute_with_even_delays(interp, pipeline);
    }
}
