#include "platform/placement/place_db.h"

#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/block_legality.h"

#include <algorithm>
#include <unordered_map>

namespace {

PLACE_DB* l_instance = nullptr;

bool has_lower_id(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    return a->get_id() < b->get_id();
}

} // namespace

struct PLACE_DB::INDEX {
    explicit INDEX(const DEV_DEVICE& device) : device(device) {}

    const DEV_DEVICE& device;
    const CDB_ATOM_NETLIST* top = nullptr;

    /// The atom with the lowest id on each site. The others on an overfull site wait in `crowd`, by id.
    std::vector<CDB_ATOM_NODE*> on_block;
    std::unordered_map<GID, CDB_ATOM_NODE*> on_routing;
    std::unordered_map<GID, std::vector<CDB_ATOM_NODE*>> crowd;
    /// The occupied routing elements of each tile, in gid order.
    std::vector<std::vector<GID>> routing_by_tile;

    std::vector<bool> reserved_blocks;
    std::vector<bool> reserved_routing;

    bool is_block(GID gid) const { return is_block_gid(gid) && index_of(gid) < on_block.size(); }
    size_t tile_index(XY tile) const { return size_t(tile.y) * device.get_parameters().width + tile.x; }
    std::vector<GID>& tile_list(GID element)
    {
        return routing_by_tile[tile_index(device.get_route_info().get_element(element).get_xy())];
    }

    CDB_ATOM_NODE* first_on(GID gid) const
    {
        if (is_block(gid))
            return on_block[index_of(gid)];
        const auto found = on_routing.find(gid);
        return found == on_routing.end() ? nullptr : found->second;
    }

    void set_first(GID gid, CDB_ATOM_NODE* atom)
    {
        if (is_block(gid)) {
            on_block[index_of(gid)] = atom;
        } else if (!atom) {
            on_routing.erase(gid);
            std::erase(tile_list(gid), gid);
        } else if (on_routing.insert_or_assign(gid, atom).second) {
            std::vector<GID>& list = tile_list(gid);
            list.insert(std::lower_bound(list.begin(), list.end(), gid), gid);
        }
    }

    void insert(CDB_ATOM_NODE* atom, GID gid)
    {
        if (!is_block(gid) && !device.get_route_info().contains(gid))
            return;
        CDB_ATOM_NODE* first = first_on(gid);
        if (!first || first == atom)
            return set_first(gid, atom);
        if (has_lower_id(atom, first)) {
            set_first(gid, atom);
            atom = first;
        }
        std::vector<CDB_ATOM_NODE*>& others = crowd[gid];
        others.insert(std::lower_bound(others.begin(), others.end(), atom, has_lower_id), atom);
    }

    void erase(CDB_ATOM_NODE* atom, GID gid)
    {
        const auto others = crowd.find(gid);
        if (first_on(gid) == atom) {
            CDB_ATOM_NODE* successor = others == crowd.end() ? nullptr : others->second.front();
            set_first(gid, successor);
            atom = successor;
        }
        if (others == crowd.end())
            return;
        std::erase(others->second, atom);
        if (others->second.empty())
            crowd.erase(others);
    }

    void append_atoms_on(GID gid, std::vector<CDB_ATOM_NODE*>& atoms) const
    {
        CDB_ATOM_NODE* first = first_on(gid);
        if (!first)
            return;
        atoms.push_back(first);
        if (const auto others = crowd.find(gid); others != crowd.end())
            atoms.insert(atoms.end(), others->second.begin(), others->second.end());
    }

    std::vector<CDB_ATOM_NODE*> atoms_on_places(GID block, int first_z, int count) const
    {
        std::vector<CDB_ATOM_NODE*> atoms;
        for (int z = first_z; z < first_z + count; ++z)
            append_atoms_on(place_site_of(block, z), atoms);
        return atoms;
    }

    void rebuild()
    {
        const DEV_PARAMETERS& size = device.get_parameters();
        on_block.assign(device.get_place_info().size(), nullptr);
        on_routing.clear();
        crowd.clear();
        routing_by_tile.assign(size_t(size.width) * size.height, {});
        if (!top)
            return;
        for (CDB_ATOM_NODE* atom : top->nodes())
            insert(atom, atom->get_location_index());
    }
};

PLACE_DB* PLACE_DB::get()
{
    return l_instance;
}

PLACE_DB::PLACE_DB(const DEV_DEVICE& device) : m_index(std::make_unique<INDEX>(device))
{
    m_index->rebuild();
    set_reserved({});
    l_instance = this;
}

PLACE_DB::~PLACE_DB()
{
    if (l_instance == this)
        l_instance = nullptr;
}

void PLACE_DB::attach(const CDB_ATOM_NETLIST* top)
{
    m_index->top = top;
    m_index->rebuild();
    // Without a design it holds nothing, hidden parts included.
    if (!top)
        set_reserved({});
}

bool PLACE_DB::is_initialized() const
{
    return m_index->top != nullptr;
}

const DEV_DEVICE& PLACE_DB::get_device() const
{
    return m_index->device;
}

CDB_ATOM_NODE* PLACE_DB::get_atom(GID gid) const
{
    return m_index->first_on(gid);
}

GID PLACE_DB::get_atom_gid(const CDB_ATOM_NODE* atom) const
{
    const GID location = atom->get_location_index();
    std::vector<CDB_ATOM_NODE*> held;
    m_index->append_atoms_on(location, held);
    return std::ranges::count(held, atom) > 0 ? location : GID::NONE;
}

std::vector<CDB_ATOM_NODE*> PLACE_DB::get_atoms_in_bcm(GID block) const
{
    const DYGR_PLACE_BLOCK* info = get_device().get_place_info().get_block(block);
    if (!info || !info->is_top_level())
        return {};
    return m_index->atoms_on_places(block, 0, info->sub_block_count);
}

std::vector<CDB_ATOM_NODE*> PLACE_DB::get_atoms_at(XY tile, ATOM_TYPE type) const
{
    if (!get_device().get_bounds().contains(tile))
        return {};
    std::vector<CDB_ATOM_NODE*> atoms = get_atoms_in_bcm(get_device().get_place_info().get_top_level_gid(tile));
    for (const GID element : m_index->routing_by_tile[m_index->tile_index(tile)])
        m_index->append_atoms_on(element, atoms);
    if (type != ATOM_TYPE::ANY)
        std::erase_if(atoms, [type](const CDB_ATOM_NODE* atom) { return !atom->is(type); });
    return atoms;
}

std::vector<CDB_ATOM_NODE*> PLACE_DB::get_ale_atoms_of(GID gid) const
{
    const DYGR_PLACE_INFO& places = get_device().get_place_info();
    const DYGR_PLACE_BLOCK* site = places.get_block(gid);
    if (!site || site->is_top_level() || places.get_block(site->parent)->kind != DEVICE_ELEMENT::LAB)
        return {};
    return m_index->atoms_on_places(site->parent, lab_ale_of(site->z) * ALE_PLACES, ALE_PLACES);
}

std::optional<XY> PLACE_DB::get_xy_from_gid(GID gid) const
{
    return get_device().get_xy(gid);
}

std::optional<XY> PLACE_DB::get_base_xy_from_atom(const CDB_ATOM_NODE* atom) const
{
    return get_xy_from_gid(atom->get_location_index());
}

void PLACE_DB::set_reserved(const std::vector<GID>& gids)
{
    const DYGR_PLACE_INFO& places = get_device().get_place_info();
    m_index->reserved_blocks.assign(places.size(), false);
    m_index->reserved_routing.assign(get_device().get_route_info().size(), false);
    for (const GID gid : gids) {
        if (get_device().get_route_info().contains(gid))
            m_index->reserved_routing[index_of(gid)] = true;
        if (!places.get_block(gid))
            continue;
        m_index->reserved_blocks[index_of(gid)] = true;

        // What the hidden atoms leave of the inputs that a block shares is unknown, so nothing may join them.
        const GID block = places.get_top_level_gid(gid);
        const DYGR_PLACE_BLOCK& top = *places.get_block(block);
        if (top.kind == DEVICE_ELEMENT::LAB || top.kind == DEVICE_ELEMENT::RAM_BLOCK)
            std::fill_n(m_index->reserved_blocks.begin() + index_of(block), 1 + top.sub_block_count, true);
    }
}

bool PLACE_DB::is_reserved(GID gid) const
{
    const std::vector<bool>& reserved = is_block_gid(gid) ? m_index->reserved_blocks : m_index->reserved_routing;
    return index_of(gid) < reserved.size() && reserved[index_of(gid)];
}

void PLACE_DB::on_atom_added(CDB_ATOM_NODE& atom)
{
    m_index->insert(&atom, atom.get_location_index());
}

void PLACE_DB::on_atom_removed(CDB_ATOM_NODE& atom)
{
    m_index->erase(&atom, atom.get_location_index());
}

void PLACE_DB::on_atom_moved(CDB_ATOM_NODE& atom, GID old_location)
{
    m_index->erase(&atom, old_location);
    if (atom.is_live())
        m_index->insert(&atom, atom.get_location_index());
}

void PLACE_DB::on_design_replaced()
{
    m_index->rebuild();
}
