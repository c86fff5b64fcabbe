#include "platform/device/dev_device.h"
#include "platform/engines/bsyn/bsyn_passes.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/connections.h"
#include "platform/timing/sta_slack_calculator.h"

#include <algorithm>
#include <set>

namespace {

bool try_to_reroute(BSYN_SESSION& session, CDB_ATOM_ITERM* sink)
{
    return route_is_needed(sink) && !route_is_read_only(sink) &&
           session.try_edit(BSYN_DEMAND::BETTER_SETUP, [&](VCM_IMPLEMENT_ARGS& args) {
               args.router_priority[sink] = 1;
               session.editor().reroute(sink);
               return true;
           });
}

std::optional<XY> tile_of(const CDB_ATOM_NODE* atom)
{
    return PLACE_DB::get()->get_base_xy_from_atom(atom);
}

bool is_free_lab_cell(const CDB_ATOM_NODE* atom)
{
    if (atom->is_lcell())
        return !CUT_LCELL_UTIL::is_atom_part_of_chain(atom);
    return atom->get_mode() == ATOM_MODE::ALE_FF &&
           PLACE_DB::get()->get_device().get_element_enum(atom->get_location_index()) == DEVICE_ELEMENT::LAB_FF;
}

const CDB_ATOM_NODE* most_critical_reader_of(const CDB_ATOM_NODE* atom)
{
    const std::vector<CDB_ATOM_ITERM*> sinks =
        atom->get_single_oterm() ? atom->get_single_oterm()->fanout() : std::vector<CDB_ATOM_ITERM*>{};
    const auto worst = std::ranges::min_element(sinks, {}, [](const CDB_ATOM_ITERM* sink) {
        return STA_SLACK_CALCULATOR().get_worst_slack(sink, STA_SCOPE::setup()).value_or(TIME_UNSET);
    });
    return worst == sinks.end() ? atom : (*worst)->get_my_node();
}

bool try_to_move(BSYN_SESSION& session, CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* neighbour, std::set<GID>& tried)
{
    const std::optional<XY> target = tile_of(neighbour);
    const GID site = target && target != tile_of(atom) ? place_find_nearest_site(atom, *target) : GID::NONE;
    if (site == GID::NONE || PLACE_DB::get()->get_xy_from_gid(site) == tile_of(atom) || !tried.insert(site).second)
        return false;
    return session.try_edit(BSYN_DEMAND::BETTER_SETUP,
                            [&](VCM_IMPLEMENT_ARGS&) { return session.editor().set_location(atom, site); });
}

// The register at the start of a path has no critical input of its own, so it moves when its reader is offered.
bool try_to_replace(BSYN_SESSION& session, const CDB_ATOM_ITERM* critical)
{
    CDB_ATOM_NODE* reader = critical->get_my_node();
    CDB_ATOM_NODE* driver = critical->get_source()->get_my_node();
    const auto may_move = [&](const CDB_ATOM_NODE* atom) { return is_free_lab_cell(atom) && session.may_change(atom); };
    std::set<GID> tried;
    if (may_move(reader) && (try_to_move(session, reader, driver, tried) ||
                             try_to_move(session, reader, most_critical_reader_of(reader), tried)))
        return true;
    tried.clear();
    return driver->is_ff() && may_move(driver) && try_to_move(session, driver, reader, tried);
}

} // namespace

int bsyn_reroute(BSYN_SESSION& session)
{
    return session.improve_critical_inputs([&](CDB_ATOM_ITERM* iterm) { return try_to_reroute(session, iterm); });
}

int bsyn_replace(BSYN_SESSION& session)
{
    return session.improve_critical_inputs([&](const CDB_ATOM_ITERM* iterm) { return try_to_replace(session, iterm); });
}
