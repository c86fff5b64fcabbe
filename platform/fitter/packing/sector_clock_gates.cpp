#include "platform/fitter/packing/sector_clock_gates.h"

#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <set>

namespace {

using GATES = std::vector<CDB_ATOM_NODE*>;

std::optional<CDB_SIGNAL> signal_at(const CDB_ATOM_NODE* gate, INPUT_PORT port)
{
    const CDB_ATOM_ITERM* iterm = gate->get_input_term_by_type(port);
    return iterm ? std::optional(iterm->get_signal()) : std::nullopt;
}

struct GROUP {
    /// As the gates had it when they were found; empty for a new group.
    std::string number;
    GATES gates;
};

/// A gate that is in no group yet forms one by itself, and so does one that gates another clock than the group of its
/// number: that gate is given a number of its own.
std::vector<GATES> find_groups(const FITCC_ENV* env)
{
    std::vector<GROUP> groups;
    for (CDB_ATOM_NODE* gate : env->get_atom_netlist()->modifiable_nodes()) {
        if (!gate->is(ATOM_TYPE::CLOCK_GATE) || !gate->is_placed() || !gate->get_single_oterm())
            continue;
        const std::string number(gate->get_metadata(SECTOR_GATE_GROUP_KEY));
        const auto has_number = [&number](const GROUP& group) { return !number.empty() && group.number == number; };
        const auto group = std::ranges::find_if(groups, [&](const GROUP& group) {
            return has_number(group) && fmain_gate_alike(group.gates.front(), gate);
        });
        if (group != groups.end()) {
            group->gates.push_back(gate);
            continue;
        }
        if (std::ranges::any_of(groups, has_number))
            gate->set_metadata(SECTOR_GATE_GROUP_KEY, "");
        groups.push_back({std::string(gate->get_metadata(SECTOR_GATE_GROUP_KEY)), {gate}});
    }
    std::vector<GATES> found;
    for (GROUP& group : groups)
        found.push_back(std::move(group.gates));
    return found;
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

bool fmain_gate_alike(const CDB_ATOM_NODE* gate, const CDB_ATOM_NODE* other)
{
    return signal_at(gate, INPUT_PORT::CLK) == signal_at(other, INPUT_PORT::CLK) &&
           signal_at(gate, INPUT_PORT::ENA) == signal_at(other, INPUT_PORT::ENA);
}

bool fmain_copy_clock_gates_into_sectors(FITCC_ENV* env)
{
    const CDB_CHIP_DB_ENTRY& chip = *env->get_chip_db_entry();
    if (chip.get_device().get_clock_regions().size() < 2)
        return false;
    const std::vector<GATES> groups = find_groups(env);
    std::set<std::string, std::less<>> numbers;
    for (const GATES& group : groups)
        numbers.emplace(group.front()->get_metadata(SECTOR_GATE_GROUP_KEY));
    bool has_groups = false;
    for (const GATES& group : groups) {
        CDB_ATOM_NODE* lead = group.front();
        const std::optional<std::vector<GID>> sites = sites_for_copies(chip, group);
        if (!sites || !env->get_atom_mod_drc()->atom_mod_allowed_for_operation(lead, ATOM_MOD_OPERATION::DUPLICATE)) {
            for (CDB_ATOM_NODE* gate : group)
                gate->set_metadata(SECTOR_GATE_GROUP_KEY, "");
            continue;
        }
        if (lead->get_metadata(SECTOR_GATE_GROUP_KEY).empty()) {
            size_t number = index_of(lead->get_id());
            while (numbers.contains(std::to_string(number)))
                ++number;
            lead->set_metadata(SECTOR_GATE_GROUP_KEY, *numbers.insert(std::to_string(number)).first);
            lead->set_metadata(SECTOR_GATE_ROLE_KEY, std::string(SECTOR_GATE_ORIGINAL));
        }
        for (CDB_ATOM_NODE* gate : group)
            gate->set_metadata(SECTOR_GATE_GROUP_KEY, std::string(lead->get_metadata(SECTOR_GATE_GROUP_KEY)));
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
