#include "platform/fitter/packing/sector_clock_gates.h"

#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using GATES = std::vector<CDB_ATOM_NODE*>;

/// A gate that is in no group yet forms one by itself.
std::vector<GATES> find_groups(const FITCC_ENV* env)
{
    std::vector<GATES> groups;
    for (CDB_ATOM_NODE* gate : env->get_atom_netlist()->modifiable_nodes()) {
        if (!gate->is(ATOM_TYPE::CLOCK_GATE) || !gate->is_placed() || !gate->get_single_oterm())
            continue;
        const std::string_view number = gate->get_metadata(SECTOR_GATE_GROUP_KEY);
        const auto group = std::ranges::find_if(groups, [number](const GATES& gates) {
            return !number.empty() && gates.front()->get_metadata(SECTOR_GATE_GROUP_KEY) == number;
        });
        (group == groups.end() ? groups.emplace_back() : *group).push_back(gate);
    }
    return groups;
}

/// A free site in each sector that the group has no gate in; none when one of them is full.
std::optional<std::vector<GID>> sites_for_copies(const CDB_CHIP_DB_ENTRY& chip, const GATES& group)
{
    const DEV_DEVICE& device = chip.get_device();
    const std::span<const GID> all_sites = device.get_place_info().get_locations(DEVICE_ELEMENT::CLOCK_GATE_SITE);
    std::vector<GID> sites;
    for (const BBOX& sector : device.get_clock_regions()) {
        const auto is_inside = [&](GID site) { return sector.contains(*device.get_xy(site)); };
        if (std::ranges::any_of(group, is_inside, &CDB_ATOM_NODE::get_location_index))
            continue;
        const auto site = std::ranges::find_if(
            all_sites, [&](GID gid) { return is_inside(gid) && chip.get_place_db().is_free(gid); });
        if (site == all_sites.end())
            return std::nullopt;
        sites.push_back(*site);
    }
    return sites;
}

} // namespace

bool fmain_copy_clock_gates_into_sectors(FITCC_ENV* env)
{
    const CDB_CHIP_DB_ENTRY& chip = *env->get_chip_db_entry();
    if (chip.get_device().get_clock_regions().size() < 2)
        return false;
    bool has_groups = false;
    for (const GATES& group : find_groups(env)) {
        CDB_ATOM_NODE* lead = group.front();
        const std::optional<std::vector<GID>> sites = sites_for_copies(chip, group);
        if (!sites || !env->get_atom_mod_drc()->atom_mod_allowed_for_operation(lead, ATOM_MOD_OPERATION::DUPLICATE)) {
            for (CDB_ATOM_NODE* gate : group)
                gate->set_metadata(SECTOR_GATE_GROUP_KEY, "");
            continue;
        }
        if (lead->get_metadata(SECTOR_GATE_GROUP_KEY).empty()) {
            lead->set_metadata(SECTOR_GATE_GROUP_KEY, std::to_string(index_of(lead->get_id())));
            lead->set_metadata(SECTOR_GATE_ROLE_KEY, std::string(SECTOR_GATE_ORIGINAL));
        }
        for (const GID site : *sites) {
            CDB_ATOM_NODE* copy = cdb_duplicate_atom(lead);
            copy->set_metadata(SECTOR_GATE_ROLE_KEY, "COPY");
            copy->set_location_index(site);
        }
        has_groups = true;
    }
    return has_groups;
}

void fmain_split_gated_clocks(FITCC_ENV* env)
{
    FMAIN_CLKGATE_FANOUT_REWIRER* rewirer = FMAIN_ENV::get_fmain_clkgate_fanout_rewirer();
    if (!rewirer || !fmain_copy_clock_gates_into_sectors(env))
        return;
    const PLACE_DB& placement = env->get_chip_db_entry()->get_place_db();
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes())
        if (const std::optional<XY> tile = placement.get_xy_from_gid(atom->get_location_index()))
            rewirer->set_atom_location(atom->get_id(), tile->x, tile->y);
    rewirer->work();
    rewirer->free_all_atom_locations();
}
