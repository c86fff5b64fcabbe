#include "platform/engines/placer/place_group.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/routing/cdb_chip_db_entry.h"

PLACE_AREA PLACE_AREA::of(const CDB_ATOM_NODE* atom)
{
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    const FMAIN_LOCATION_CONSTRAINT& constraint = chip.get_constraints().get(atom->get_id());
    BBOX bounds = chip.get_device().get_bounds();
    for (const auto& [source, where] : constraint.locked)
        bounds = bounds.intersection(where.box);

    PLACE_AREA area;
    area.m_boxes = {bounds};
    if (!constraint.region)
        return area;
    PLACE_AREA region;
    region.m_boxes = chip.get_constraints().get_regions().at(*constraint.region).boxes;
    return area.intersection(region);
}

PLACE_AREA PLACE_AREA::at(XY tile)
{
    PLACE_AREA area;
    area.m_boxes = {BBOX::at(tile)};
    return area;
}

PLACE_AREA PLACE_AREA::whole_die()
{
    PLACE_AREA area;
    area.m_boxes = {CDB_CHIP_DB_ENTRY::get()->get_device().get_bounds()};
    return area;
}

PLACE_AREA PLACE_AREA::intersection(const PLACE_AREA& other) const
{
    if (other == *this)
        return other;
    PLACE_AREA common;
    for (const BBOX& own : m_boxes)
        for (const BBOX& others : other.m_boxes)
            if (const BBOX both = own.intersection(others); both.is_valid())
                common.m_boxes.push_back(both);
    std::sort(common.m_boxes.begin(), common.m_boxes.end());
    common.m_boxes.erase(std::unique(common.m_boxes.begin(), common.m_boxes.end()), common.m_boxes.end());
    return common;
}

int PLACE_AREA::get_size() const
{
    int tiles = 0;
    for (const BBOX& box : m_boxes)
        if (box.is_valid())
            tiles += (box.x_max - box.x_min + 1) * (box.y_max - box.y_min + 1);
    return tiles;
}

void place_link_chain(std::span<PLACE_GROUP> groups)
{
    for (size_t n = 0; n < groups.size(); ++n) {
        groups[n].chain_left = static_cast<int>(groups.size() - n);
        groups[n].continues_chain = n > 0;
    }
}
