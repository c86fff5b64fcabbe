#include "platform/engines/placer/placer.h"

#include "platform/core/profiler.h"
#include "platform/core/user_error.h"
#include "platform/device/block_layout.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_parameters.h"
#include "platform/engines/placer/annealer.h"
#include "platform/engines/placer/bound_chains.h"
#include "platform/engines/placer/hard_groups.h"
#include "platform/engines/placer/lab_packer.h"
#include "platform/engines/placer/place_connections.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/chains.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace {

GID site_in(GID first_site, int z)
{
    return block_gid(index_of(first_site) + z);
}

bool is_lab_cell(const CDB_ATOM_NODE* atom)
{
    return lab_stands_on_lut_place(atom) || place_site_kind(atom) == DEVICE_ELEMENT::LAB_FF;
}

bool is_dedicated_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_route_register() && atom->is_placed() && is_transfer_register(atom);
}

/// A fabric register that stands at a pin of the periphery, or the atom of that pin. Neither can move alone.
bool is_dedicated_transfer_end(const CDB_ATOM_NODE* atom)
{
    if (atom->is_ff())
        return is_dedicated_register(atom);
    const auto is_mate = [](const CDB_ATOM_NODE* other, bool is_behind) {
        return is_dedicated_register(other) && (other->get_metadata(P2C_HIPI::KEY) == P2C_HIPI::P2C) == is_behind;
    };
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && is_mate(iterm->get_source()->get_my_node(), false))
            return true;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        for (const CDB_ATOM_ITERM* sink : oterm->fanout())
            if (sink->is_used_as(INPUT_PORT::D) && is_mate(sink->get_my_node(), true))
                return true;
    return false;
}

/// A register in an I/O cell belongs to the periphery.
bool is_core(const CDB_ATOM_NODE* atom, const DEV_DEVICE& device)
{
    if (!atom->is_ff())
        return is_lab_cell(atom) || atom->is_ram() || place_site_kind(atom) == DEVICE_ELEMENT::DSP_SLICE;
    const DEVICE_ELEMENT site = device.get_element_enum(atom->get_location_index());
    return site != DEVICE_ELEMENT::INPUT_REGISTER_SITE && site != DEVICE_ELEMENT::OUTPUT_REGISTER_SITE;
}

/// What a user calls the blocks of the ring that stand on sites of a kind.
std::string describe_ring_sites(DEVICE_ELEMENT kind)
{
    switch (kind) {
    case DEVICE_ELEMENT::IO_PAD_SITE: return "pads";
    case DEVICE_ELEMENT::PLL_SITE: return "PLLs";
    case DEVICE_ELEMENT::PERIPHERY_SITE: return "periphery blocks";
    case DEVICE_ELEMENT::CLOCK_BUFFER_SITE: return "clock buffers";
    case DEVICE_ELEMENT::CLOCK_GATE_SITE: return "clock gates";
    case DEVICE_ELEMENT::CLOCK_PULSE_SITE: return "clock pulse blocks";
    default: return fmt::format("{} sites", enum_name(kind));
    }
}

/// The single groups and whole chains of a list, those with the least choice first.
std::vector<std::span<PLACE_GROUP>> by_difficulty(std::span<PLACE_GROUP> groups)
{
    std::vector<std::span<PLACE_GROUP>> chains;
    for (size_t n = 0; n < groups.size(); n += groups[n].chain_left)
        chains.push_back(groups.subspan(n, groups[n].chain_left));
    std::stable_sort(chains.begin(), chains.end(), [](std::span<PLACE_GROUP> a, std::span<PLACE_GROUP> b) {
        return std::tuple(a.front().area.get_size(), b.size(), b.front().needs_lutram) <
               std::tuple(b.front().area.get_size(), a.size(), a.front().needs_lutram);
    });
    return chains;
}

/// One run of the placer. It works on the design itself, and reports a failure by throwing USER_ERROR.
class PLACEMENT {
public:
    explicit PLACEMENT(const PLACE_OPTIONS& options);

    void place_periphery();
    void place_design();
    void put_everything_back();

private:
    /// The LABs of one try at packing.
    struct PACKING {
        PLACE_SLOTS slots;
        std::vector<PLACE_GROUP> groups;
        /// Cells for whose LAB there was no empty one left.
        std::vector<CDB_ATOM_NODE*> overflow;
    };

    bool must_stay(const CDB_ATOM_NODE* atom) const;
    GID exact_site_of(const CDB_ATOM_NODE* atom) const;
    [[noreturn]] void fail_for_room(const CDB_ATOM_NODE* atom) const;
    void fail_early_for_room(const PACKING& packing);
    void fail_early_for_ring_room(std::span<const PLACE_GROUP> periphery) const;
    std::pair<int64_t, int64_t> count_labs_needed(std::span<CDB_ATOM_NODE* const> core) const;
    std::string describe_labs_needed() const;
    std::string describe_square_with_room(int64_t labs, int64_t lutram_labs) const;
    void put_on_required_site(CDB_ATOM_NODE* atom, GID site);
    void check_required_sites();
    void commit(const PLACE_GROUP& group, const PLACE_SLOTS& slots);
    void assign_or_fail(std::span<PLACE_GROUP> groups, PLACE_SLOTS& slots);

    std::vector<PLACE_GROUP> place_periphery_groups();
    bool bind_periphery_group(const PLACE_GROUP& group);

    std::vector<PLACE_GROUP> lift(std::vector<PLACE_GROUP> periphery);
    void place_bound_cells();
    std::vector<CDB_ATOM_NODE*> core_atoms() const;
    std::vector<PACKING_REQUEST> make_packing_requests(std::span<CDB_ATOM_NODE* const> core) const;
    PACKING pack(const PLACE_CONNECTIONS& connections, const PLACE_SLOTS& slots, PACKING_DENSITY least_density) const;
    void check_dsp_links() const;
    void set_early_locations();

    const PLACE_OPTIONS m_options;
    const DEV_DEVICE& m_device;
    const PLACE_CONSTRAINTS& m_constraints;
    const std::vector<CDB_ATOM_NODE*> m_atoms;
    std::vector<CDB_ATOM_NODE*> m_core;
    std::vector<GID> m_old_locations;
    GEN_RANDOM m_random;
    /// Atoms on sites that a constraint chose, whose blocks have not been checked yet.
    std::vector<const CDB_ATOM_NODE*> m_unchecked;
};

PLACEMENT::PLACEMENT(const PLACE_OPTIONS& options)
    : m_options(options),
      m_device(CDB_CHIP_DB_ENTRY::get()->get_device()),
      m_constraints(CDB_CHIP_DB_ENTRY::get()->get_constraints()),
      m_atoms(CDB_CHIP_DB_ENTRY::get()->get_atom_netlist()->nodes()),
      m_random(options.seed)
{
    for (const CDB_ATOM_NODE* atom : m_atoms)
        m_old_locations.push_back(atom->get_location_index());
}

void PLACEMENT::put_everything_back()
{
    for (size_t n = 0; n < m_atoms.size(); ++n)
        m_atoms[n]->set_location_index(m_old_locations[n]);
}

bool PLACEMENT::must_stay(const CDB_ATOM_NODE* atom) const
{
    return atom->is_placed() &&
           (m_options.keep_placed_atoms || !atom->is_modifiable() || is_dedicated_transfer_end(atom));
}

GID PLACEMENT::exact_site_of(const CDB_ATOM_NODE* atom) const
{
    return m_constraints.get_locked_for_set(atom->get_id(), CONSTRAINT_SOURCE::EFFECTIVE_LOCATION).site;
}

void PLACEMENT::fail_for_room(const CDB_ATOM_NODE* atom) const
{
    if (m_constraints.get(atom->get_id()).has_constraint())
        throw USER_ERROR("There is no room for {} where its location constraints allow it", atom->get_string_hpath());
    const bool lacks_lab = is_lab_cell(atom) && !atom->is_lutram();
    throw USER_ERROR("The device of {}x{} tiles is too small: there is no free {} location for {}{}",
                     m_device.get_parameters().width, m_device.get_parameters().height,
                     lacks_lab ? "LAB" : enum_name(place_site_kind(atom)), atom->get_string_hpath(),
                     lacks_lab ? describe_labs_needed() : "");
}

/// The LABs, and of those the LUT-RAM LABs, that the design takes when the cells of the core that are still to place
/// are packed as tightly as the fit packs them on a device that is short of LABs. Packing does not depend on the
/// device, so a device with as many has room for the design, and one with fewer has not.
std::pair<int64_t, int64_t> PLACEMENT::count_labs_needed(std::span<CDB_ATOM_NODE* const> core) const
{
    std::set<GID> held;
    for (const CDB_ATOM_NODE* atom : core)
        if (atom->is_placed() && is_lab_cell(atom))
            held.insert(m_device.get_place_info().get_top_level_gid(atom->get_location_index()));
    int64_t labs = std::ssize(held);
    int64_t lutram_labs = 0;
    const PLACE_CONNECTIONS connections(m_atoms, m_options.timing_driven);
    for (const PACKING_REQUEST& request : make_packing_requests(core)) {
        for (const PLACE_GROUP& lab : place_pack_labs(connections, request, PACKING_DENSITY::TIGHT)) {
            ++labs;
            lutram_labs += lab.needs_lutram ? 1 : 0;
        }
    }
    return {labs, lutram_labs};
}

/// When the LABs have run out the design needs more than there are, whatever the count says.
std::string PLACEMENT::describe_labs_needed() const
{
    const DEV_PARAMETERS& device = m_device.get_parameters();
    const std::array<int64_t, TILE_TYPES> tiles = DEV_FLOORPLAN(device.width, device.height).count_tiles();
    const int64_t labs = tiles[static_cast<size_t>(TILE_TYPE::LAB)] + tiles[static_cast<size_t>(TILE_TYPE::MLAB)];
    const auto [packed_labs, lutram_labs] = count_labs_needed(m_core);
    const int64_t needed = std::max<int64_t>(packed_labs, labs + 1);
    return fmt::format(". The design needs about {} LABs, and the device has {}. {}", needed, labs,
                       describe_square_with_room(needed, lutram_labs));
}

/// The smallest square device that has the tiles of the whole design, with `labs` LABs of which `lutram_labs` hold LUT
/// RAM, and the options that make it.
std::string PLACEMENT::describe_square_with_room(int64_t labs, int64_t lutram_labs) const
{
    const DEV_DEMAND demand = place_estimate_demand(*CDB_CHIP_DB_ENTRY::get()->get_atom_netlist());
    std::vector<DEV_TILE_NEED> needs = {{{TILE_TYPE::LAB, TILE_TYPE::MLAB}, labs},
                                        {{TILE_TYPE::MLAB}, lutram_labs},
                                        {{TILE_TYPE::RAM}, demand.ram_blocks},
                                        {{TILE_TYPE::DSP}, demand.dsp_blocks}};
    std::ranges::copy(dev_periphery_needs(demand), std::back_inserter(needs));
    const std::optional<int> side = dev_square_side_with_room(m_device.get_parameters(), needs);
    return side
               ? fmt::format(
                     "A device of {0}x{0} tiles has room for them: --size {0}x{0}, or project_new -size {0}x{0}", *side)
               : std::string("No device of the family has room for them");
}

/// A ring with fewer sites of some kind than the design has blocks of that kind fails whatever the placement, so it
/// fails before any is tried, with the counts and the smallest square that has room for all of the design.
void PLACEMENT::fail_early_for_ring_room(std::span<const PLACE_GROUP> periphery) const
{
    std::map<DEVICE_ELEMENT, int64_t> needed;
    for (const PLACE_GROUP& group : periphery)
        if (group.kind != DEVICE_ELEMENT::NONE)
            ++needed[group.kind];
    std::vector<std::string> wanted;
    std::vector<std::string> available;
    for (const auto& [kind, count] : needed) {
        const size_t sites = m_device.get_place_info().get_locations(kind).size();
        if (static_cast<size_t>(count) <= sites)
            continue;
        wanted.push_back(fmt::format("{} {}", count, describe_ring_sites(kind)));
        available.push_back(std::to_string(sites));
    }
    if (wanted.empty())
        return;
    const DEV_PARAMETERS& device = m_device.get_parameters();
    const std::vector<CDB_ATOM_NODE*> core = core_atoms();
    const auto [labs, lutram_labs] = count_labs_needed(core);
    throw USER_ERROR("The device of {}x{} tiles is too small: the design needs {}, and the device has {}. {}",
                     device.width, device.height, fmt::format("{}", fmt::join(wanted, " and ")),
                     fmt::format("{}", fmt::join(available, " and ")), describe_square_with_room(labs, lutram_labs));
}

void PLACEMENT::put_on_required_site(CDB_ATOM_NODE* atom, GID site)
{
    const auto refuse = [&](std::string_view reason) {
        return USER_ERROR("Cannot place {} at {}: {}", atom->get_string_hpath(), m_device.get_location_name(site),
                          reason);
    };
    if (!place_site_suits(atom, site))
        throw refuse("the location is of another kind");
    if (!m_constraints.allows(atom->get_id(), site))
        throw refuse("its location constraints contradict each other");
    if (const CDB_ATOM_NODE* other = PLACE_DB::get()->get_atom(site))
        throw refuse("the location is taken by " + other->get_string_hpath());
    atom->set_location_index(site);
    m_unchecked.push_back(atom);
}

/// Only once all stand: a chain with gaps is illegal, though the whole is not.
void PLACEMENT::check_required_sites()
{
    std::set<GID> checked;
    for (const CDB_ATOM_NODE* atom : std::exchange(m_unchecked, {})) {
        const GID site = atom->get_location_index();
        if (!checked.insert(m_device.get_place_info().get_top_level_gid(site)).second)
            continue;
        if (const BLOCK_FAULT fault = place_check_location(site); fault != BLOCK_FAULT::NONE)
            throw USER_ERROR("Cannot place {} at {}: {}", atom->get_string_hpath(), m_device.get_location_name(site),
                             place_describe(fault));
    }
}

void PLACEMENT::commit(const PLACE_GROUP& group, const PLACE_SLOTS& slots)
{
    for (const auto& [atom, z] : group.atoms)
        atom->set_location_index(site_in(slots[group.slot].first_site, z));
}

void PLACEMENT::assign_or_fail(std::span<PLACE_GROUP> groups, PLACE_SLOTS& slots)
{
    for (const std::span<PLACE_GROUP> chain : by_difficulty(groups))
        if (chain.front().slot == PLACE_GROUP::NO_SLOT && !slots.assign_anywhere(chain))
            fail_for_room(chain.front().atoms.front().atom);
}

// The periphery

void PLACEMENT::place_periphery()
{
    place_periphery_groups();
}

/// Returns the groups that nothing binds to their very sites.
std::vector<PLACE_GROUP> PLACEMENT::place_periphery_groups()
{
    std::vector<PLACE_GROUP> groups = place_group_periphery(m_atoms);
    fail_early_for_ring_room(groups);
    std::map<const CDB_ATOM_NODE*, GID> old_site_of;
    for (const PLACE_GROUP& group : groups) {
        for (const PLACED_ATOM& member : group.atoms) {
            old_site_of[member.atom] = member.atom->get_location_index();
            if (!must_stay(member.atom))
                member.atom->set_location_index(GID::NONE);
        }
    }
    std::erase_if(groups, [this](const PLACE_GROUP& group) { return bind_periphery_group(group); });
    check_required_sites();

    // Those that have little choice may need the old site of one that has more.
    PLACE_SLOTS slots(m_random);
    const std::vector<std::span<PLACE_GROUP>> ordered = by_difficulty(groups);
    for (auto first = ordered.begin(); first != ordered.end();) {
        const int size = first->front().area.get_size();
        const auto last =
            std::find_if(first, ordered.end(), [size](auto one) { return one.front().area.get_size() != size; });
        for (auto one = first; one != last; ++one)
            slots.assign_at(*one, old_site_of[one->front().atoms.front().atom]);
        for (; first != last; ++first)
            assign_or_fail(*first, slots);
    }
    for (const PLACE_GROUP& group : groups)
        commit(group, slots);
    return groups;
}

/// Places the whole group if one of its atoms must stay or has its site given.
bool PLACEMENT::bind_periphery_group(const PLACE_GROUP& group)
{
    for (const auto& [bound, bound_z] : group.atoms) {
        if (!bound->is_placed() && exact_site_of(bound) != GID::NONE)
            put_on_required_site(bound, exact_site_of(bound));
        if (!bound->is_placed())
            continue;
        const GID first_site = site_in(bound->get_location_index(), -bound_z);
        for (const auto& [atom, z] : group.atoms)
            if (!atom->is_placed())
                put_on_required_site(atom, site_in(first_site, z));
        return true;
    }
    return false;
}

// The core

void PLACEMENT::place_design()
{
    std::vector<PLACE_GROUP> groups = lift(place_periphery_groups());
    place_bound_cells();

    // From here on nothing may depend on where the core stood before, not even by way of the generator.
    m_random = GEN_RANDOM(m_options.seed);
    PLACE_SLOTS slots(m_random);
    for (PLACE_GROUP& group : place_group_hard_blocks(m_core))
        groups.push_back(std::move(group));
    assign_or_fail(groups, slots);

    PLACE_CONNECTIONS connections(m_atoms, m_options.timing_driven);
    PACKING packing = pack(connections, slots, PACKING_DENSITY::ROOMY);
    if (!packing.overflow.empty() && packing.slots.count_free(DEVICE_ELEMENT::LAB, PLACE_AREA::whole_die()) == 0)
        packing = pack(connections, slots, PACKING_DENSITY::TIGHT);
    fail_early_for_room(packing);
    groups.insert(groups.end(), packing.groups.begin(), packing.groups.end());

    place_anneal(groups, packing.slots, connections, m_random, m_options.on_progress);
    for (const PLACE_GROUP& group : groups)
        commit(group, packing.slots);
    for (CDB_ATOM_NODE* const& cell : packing.overflow)
        if (!place_near({&cell, 1}).empty())
            fail_for_room(cell);
    check_dsp_links();
    set_early_locations();
}

/// Cells for which packing found no LAB may still fit the gaps of those it packed, wherever these stand. Where they do
/// not even before the search for better places, which is most of the time that placing takes, the device is too
/// small. The trial leaves every cell of the core unplaced again, as the search expects them.
void PLACEMENT::fail_early_for_room(const PACKING& packing)
{
    if (packing.overflow.empty())
        return;
    for (const PLACE_GROUP& group : packing.groups)
        commit(group, packing.slots);
    // The first that finds no site ends the trial: searching the device in vain is the slow part.
    const auto homeless = std::ranges::find_if(packing.overflow, [](CDB_ATOM_NODE* const& cell) {
        return !place_near({&cell, 1}).empty();
    });
    const auto unplace = [](CDB_ATOM_NODE* atom) { atom->set_location_index(GID::NONE); };
    for (CDB_ATOM_NODE* atom : packing.overflow)
        unplace(atom);
    for (const PLACE_GROUP& group : packing.groups)
        for (const PLACED_ATOM& member : group.atoms)
            unplace(member.atom);
    if (homeless != packing.overflow.end())
        fail_for_room(*homeless);
}

/// Unplaces the core, and the pins that nothing binds. Returns the groups of those pins.
std::vector<PLACE_GROUP> PLACEMENT::lift(std::vector<PLACE_GROUP> periphery)
{
    m_core = core_atoms();
    for (CDB_ATOM_NODE* atom : m_core)
        if (!must_stay(atom))
            atom->set_location_index(GID::NONE);

    std::erase_if(periphery, [](const PLACE_GROUP& group) { return group.kind != DEVICE_ELEMENT::IO_PAD_SITE; });
    for (PLACE_GROUP& pin : periphery) {
        pin.slot = PLACE_GROUP::NO_SLOT;
        for (const PLACED_ATOM& member : pin.atoms)
            member.atom->set_location_index(GID::NONE);
    }
    return periphery;
}

void PLACEMENT::place_bound_cells()
{
    for (CDB_ATOM_NODE* atom : m_core)
        if (!atom->is_placed() && place_site_kind(atom) != DEVICE_ELEMENT::NONE && exact_site_of(atom) != GID::NONE)
            put_on_required_site(atom, exact_site_of(atom));
    if (const std::vector<CDB_ATOM_NODE*> homeless = place_complete_chains(m_core); !homeless.empty())
        fail_for_room(homeless.front());
    check_required_sites();
}

std::vector<CDB_ATOM_NODE*> PLACEMENT::core_atoms() const
{
    std::vector<CDB_ATOM_NODE*> core;
    std::ranges::copy_if(m_atoms, std::back_inserter(core),
                         [this](const CDB_ATOM_NODE* atom) { return is_core(atom, m_device); });
    return core;
}

/// One for each partition and area, the smallest areas first.
std::vector<PACKING_REQUEST> PLACEMENT::make_packing_requests(std::span<CDB_ATOM_NODE* const> core) const
{
    std::vector<PACKING_REQUEST> requests;
    std::map<std::pair<const CDB_ATOM_NETLIST*, PLACE_AREA>, size_t> request_for;
    for (CDB_ATOM_NODE* atom : core) {
        if (atom->is_placed() || !is_lab_cell(atom))
            continue;
        const auto [entry, is_new] =
            request_for.try_emplace({atom->get_parent_netlist(), PLACE_AREA::of(atom)}, requests.size());
        if (is_new)
            requests.push_back({{}, entry->first.second});
        requests[entry->second].cells.push_back(atom);
    }
    std::stable_sort(requests.begin(), requests.end(), [](const PACKING_REQUEST& a, const PACKING_REQUEST& b) {
        return a.area.get_size() < b.area.get_size();
    });
    return requests;
}

PLACEMENT::PACKING PLACEMENT::pack(const PLACE_CONNECTIONS& connections, const PLACE_SLOTS& slots,
                                   PACKING_DENSITY least_density) const
{
    GEN_PROFILE_SCOPE scope("PLACE", "Pack");
    PACKING packing{slots, {}, {}};
    for (const PACKING_REQUEST& request : make_packing_requests(m_core)) {
        const int room = packing.slots.count_free(DEVICE_ELEMENT::LAB, request.area);
        std::vector<PLACE_GROUP> labs;
        for (const PACKING_DENSITY density : {PACKING_DENSITY::ROOMY, PACKING_DENSITY::FULL, PACKING_DENSITY::TIGHT})
            if (density >= least_density && (labs.empty() || std::ssize(labs) > room))
                labs = place_pack_labs(connections, request, density);

        for (const std::span<PLACE_GROUP> chain : by_difficulty(labs)) {
            // General routing reaches the chain pins too, so a chain for which no column has room can be cut.
            const bool is_whole = packing.slots.assign_anywhere(chain);
            for (PLACE_GROUP& lab : chain) {
                if (!is_whole)
                    place_link_chain({&lab, 1});
                if (is_whole || packing.slots.assign_anywhere({&lab, 1}))
                    packing.groups.push_back(std::move(lab));
                else
                    for (const PLACED_ATOM& member : lab.atoms)
                        packing.overflow.push_back(member.atom);
            }
        }
    }
    return packing;
}

/// Nothing but the link to the next block of the column can carry a scan or cascade chain.
void PLACEMENT::check_dsp_links() const
{
    for (const CDB_ATOM_NODE* atom : m_atoms) {
        const CDB_ATOM_NODE* before = atom->is_mac() ? place_chain_predecessor(atom) : nullptr;
        if (!before)
            continue;
        const XY from = *m_device.get_xy(before->get_location_index());
        if (m_device.get_xy(atom->get_location_index()) != XY{from.x, from.y + CHAIN_STEP})
            throw USER_ERROR("Cannot place {} right above {}, which feeds its chain input", atom->get_string_hpath(),
                             before->get_string_hpath());
    }
}

void PLACEMENT::set_early_locations()
{
    for (CDB_ATOM_NODE* atom : m_atoms) {
        // A register that waits for a route belongs somewhere behind its driver.
        const CDB_ATOM_ITERM* data = atom->is_route_register() ? atom->get_input_term_by_type(INPUT_PORT::D) : nullptr;
        const CDB_ATOM_OTERM* driver = data && !atom->is_placed() ? route_driver_of(data) : nullptr;
        if (const std::optional<XY> tile =
                m_device.get_xy((driver ? driver->get_my_node() : atom)->get_location_index()))
            atom->set_eplace_location({static_cast<float>(tile->x), static_cast<float>(tile->y)});
    }
}

PLACE_RESULT run(const PLACE_OPTIONS& options, void (PLACEMENT::*work)())
{
    PLACEMENT placement(options);
    try {
        (placement.*work)();
        return {};
    } catch (const USER_ERROR& error) {
        placement.put_everything_back();
        return {error.what()};
    }
}

} // namespace

PLACE_RESULT place_periphery()
{
    return run({}, &PLACEMENT::place_periphery);
}

PLACE_RESULT place_design(const PLACE_OPTIONS& options)
{
    GEN_PROFILE_SCOPE scope("PLACE", "Place design");
    return run(options, &PLACEMENT::place_design);
}
