#include "platform/engines/placer/placer.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/chains.h"
#include "platform/placement/logic_element.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <set>

namespace {

using STATUS = VCM_FIND_LOC_STATUS;

/// Of a larger fanout, the rest says nothing new about where its driver belongs.
constexpr size_t SINKS_LOOKED_AT = 16;

const CDB_CHIP_DB_ENTRY& chip()
{
    return *CDB_CHIP_DB_ENTRY::get();
}

bool is_in_chain(const CDB_ATOM_NODE* atom)
{
    return place_chain_predecessor(atom) ||
           std::any_of(atom->oterms().begin(), atom->oterms().end(),
                       [](const CDB_ATOM_OTERM* oterm) { return lab_chain_of(oterm) && oterm->has_fanout(); });
}

/// A register is best behind its LUT. A LUT is best alone in its element, where it moves nobody's pins.
bool is_preferred_lab_place(const CDB_ATOM_NODE* atom, int z, std::span<const PLACED_ATOM> occupants)
{
    if (!atom->is_ff())
        return std::none_of(occupants.begin(), occupants.end(), [z](const PLACED_ATOM& other) {
            return lab_is_lut_place(other.z) && lab_ale_of(other.z) == lab_ale_of(z);
        });
    const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(INPUT_PORT::D);
    const CDB_ATOM_OTERM* source = data ? data->get_source() : nullptr;
    return source && std::any_of(occupants.begin(), occupants.end(), [&](const PLACED_ATOM& other) {
               return other.atom == source->get_my_node() && lab_links_internally(source, other.z, data, z);
           });
}

bool brings_one_clock_too_many(const CDB_ATOM_NODE* atom, std::span<const PLACED_ATOM> occupants)
{
    const auto clock_of = [](const CDB_ATOM_NODE* cell) {
        return cell->get_source_of(cell->is_lutram() ? INPUT_PORT::LUTRAM_WRITE_CLOCK : INPUT_PORT::CLK);
    };
    std::set<const CDB_ATOM_OTERM*> clocks{clock_of(atom)};
    for (const PLACED_ATOM& other : occupants)
        clocks.insert(clock_of(other.atom));
    clocks.erase(nullptr);
    return clocks.size() > LAB_CLOCKS;
}

/// The places of a block that are of the atom's kind. I/O registers are the register packer's to make.
std::vector<int> suitable_places(const CDB_ATOM_NODE* atom, GID block)
{
    const DYGR_PLACE_BLOCK* top = chip().get_device().get_place_info().get_block(block);
    std::vector<int> places;
    if (top && (!atom->is_ff() || top->kind == DEVICE_ELEMENT::LAB))
        for (int z = 0; z < top->sub_block_count; ++z)
            if (place_site_suits(atom, place_site_of(block, z)))
                places.push_back(z);
    return places;
}

PLACE_SITE_SEARCH first_legal_place(CDB_ATOM_NODE* atom, GID block, std::vector<int> places)
{
    const bool is_lab = chip().get_device().get_element_enum(block) == DEVICE_ELEMENT::LAB;
    std::vector<PLACED_ATOM> atoms = place_occupants(block, atom);
    const auto is_foreign = [atom](const PLACED_ATOM& other) {
        return other.atom->get_parent_netlist() != atom->get_parent_netlist();
    };
    if (is_lab && std::any_of(atoms.begin(), atoms.end(), is_foreign))
        return {STATUS::MIXED_PARTITIONS};

    const PLACE_DB& placement = chip().get_place_db();
    std::erase_if(places, [&](int z) {
        const GID site = place_site_of(block, z);
        return !placement.is_free(site) && (placement.get_atom(site) != atom || placement.is_reserved(site));
    });
    if (places.empty())
        return {STATUS::NO_EMPTY_LOCATION};
    if (is_lab && brings_one_clock_too_many(atom, atoms))
        return {STATUS::CLOCK_ILLEGAL};
    if (is_lab && !is_in_chain(atom))
        std::stable_partition(places.begin(), places.end(),
                              [&](int z) { return is_preferred_lab_place(atom, z, atoms); });

    atoms.push_back({atom, 0});
    for (const int z : places) {
        atoms.back().z = z;
        const BLOCK_FAULT fault = place_check_block(block, atoms);
        if (fault == BLOCK_FAULT::NONE)
            return {STATUS::SUCCESS, place_site_of(block, z)};
        if (fault == BLOCK_FAULT::LAB_CONTROLS || fault == BLOCK_FAULT::SHARED_PORTS)
            break;
    }
    return {STATUS::ALM_ILLEGAL};
}

/// The middle of the placed atoms that it is wired to.
std::optional<XY> centre_of_neighbours(const CDB_ATOM_NODE* atom)
{
    const PLACE_DB& placement = chip().get_place_db();
    if (const CDB_ATOM_NODE* before = place_chain_predecessor(atom); before && before->is_placed())
        return placement.get_base_xy_from_atom(before);

    XY sum;
    int count = 0;
    const auto add = [&](const CDB_ATOM_NODE* neighbour) {
        if (const std::optional<XY> tile = placement.get_base_xy_from_atom(neighbour)) {
            sum = {sum.x + tile->x, sum.y + tile->y};
            ++count;
        }
    };
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (const CDB_ATOM_OTERM* driver = iterm->is_global() ? nullptr : route_driver_of(iterm))
            add(driver->get_my_node());
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        const std::vector<CDB_ATOM_ITERM*> sinks = route_sinks_of(oterm);
        for (size_t n = 0; n < std::min(sinks.size(), SINKS_LOOKED_AT); ++n)
            add(sinks[n]->get_my_node());
    }
    if (count == 0)
        return std::nullopt;
    return XY{(sum.x + count / 2) / count, (sum.y + count / 2) / count};
}

} // namespace

PLACE_SITE_SEARCH place_find_site(CDB_ATOM_NODE* atom, XY tile)
{
    if (place_site_kind(atom) == DEVICE_ELEMENT::NONE)
        return {STATUS::UNSUPPORTED_NODE};
    const GID block = chip().get_device().get_place_info().get_top_level_gid(tile);
    std::vector<int> places = suitable_places(atom, block);
    if (places.empty())
        return {STATUS::NON_LAB_LOCATION};

    const PLACE_CONSTRAINTS& constraints = chip().get_constraints();
    std::erase_if(places, [&](int z) { return !constraints.allows(atom->get_id(), place_site_of(block, z)); });
    if (places.empty())
        return {STATUS::CONSTRAINT_CONFLICT};
    return first_legal_place(atom, block, std::move(places));
}

GID place_find_nearest_site(CDB_ATOM_NODE* atom, XY tile)
{
    const PLACE_CONSTRAINTS& constraints = chip().get_constraints();
    BBOX area = chip().get_device().get_bounds();
    if (constraints.get(atom->get_id()).has_constraint())
        area = area.intersection(
            constraints.get_locked_for_set(atom->get_id(), CONSTRAINT_SOURCE::EFFECTIVE_LOCATION).box);
    if (!area.is_valid() || place_site_kind(atom) == DEVICE_ELEMENT::NONE)
        return GID::NONE;

    const XY centre{std::clamp(tile.x, area.x_min, area.x_max), std::clamp(tile.y, area.y_min, area.y_max)};
    const auto site_at = [&](XY at) { return area.contains(at) ? place_find_site(atom, at).site : GID::NONE; };
    for (int radius = 0; radius <= area.x_max - area.x_min + area.y_max - area.y_min; ++radius) {
        // From the top down: the tile above is where a chain goes on.
        for (int dy = radius; dy >= -radius; --dy) {
            const int dx = radius - std::abs(dy);
            GID site = site_at({centre.x - dx, centre.y + dy});
            if (site == GID::NONE && dx > 0)
                site = site_at({centre.x + dx, centre.y + dy});
            if (site != GID::NONE)
                return site;
        }
    }
    return GID::NONE;
}

std::vector<CDB_ATOM_NODE*> place_near(std::span<CDB_ATOM_NODE* const> atoms, std::optional<XY> tile)
{
    std::vector<CDB_ATOM_NODE*> homeless;
    const auto place_at = [&](CDB_ATOM_NODE* atom, XY target) {
        const GID site = place_find_nearest_site(atom, target);
        if (site == GID::NONE)
            homeless.push_back(atom);
        else
            atom->set_location_index(site);
    };

    // An atom without a placed neighbour waits for the others, which may give it one.
    std::vector<CDB_ATOM_NODE*> waiting;
    for (CDB_ATOM_NODE* atom : atoms) {
        if (atom->is_placed() || place_site_kind(atom) == DEVICE_ELEMENT::NONE)
            continue;
        if (const std::optional<XY> target = tile ? tile : centre_of_neighbours(atom))
            place_at(atom, *target);
        else
            waiting.push_back(atom);
    }
    const BBOX bounds = chip().get_device().get_bounds();
    for (CDB_ATOM_NODE* atom : waiting)
        if (!atom->is_placed())
            place_at(atom, centre_of_neighbours(atom).value_or(XY{bounds.x_max / 2, bounds.y_max / 2}));
    return homeless;
}
