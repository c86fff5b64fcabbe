#include "platform/fitter/packing/io_clock_budget.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/place_db.h"

namespace {

IO_CLOCK_BUDGET l_periphery_clocks;

const DEV_DEVICE& device()
{
    return PLACE_DB::get()->get_device();
}

} // namespace

bool fsac_is_io_register(const CDB_ATOM_NODE* atom)
{
    const DEVICE_ELEMENT site = device().get_element_enum(atom->get_location_index());
    return site == DEVICE_ELEMENT::INPUT_REGISTER_SITE || site == DEVICE_ELEMENT::OUTPUT_REGISTER_SITE;
}

bool IO_CLOCK_BUDGET::can_take(const CDB_ATOM_NODE* reg, GID site) const
{
    const std::optional<XY> tile = device().get_xy(site);
    if (!tile)
        return true;
    std::set<const CDB_ATOM_OTERM*> clocks;
    if (const auto promised = m_promised.find(*tile); promised != m_promised.end())
        clocks = promised->second;
    for (const CDB_ATOM_NODE* other : PLACE_DB::get()->get_atoms_at(*tile, ATOM_TYPE::FF))
        if (fsac_is_io_register(other))
            clocks.insert(other->get_source_of(INPUT_PORT::CLK));
    return clocks.contains(reg->get_source_of(INPUT_PORT::CLK)) || clocks.size() < IO_BLOCK_CLOCKS;
}

void IO_CLOCK_BUDGET::take(const CDB_ATOM_NODE* reg, GID site)
{
    if (const std::optional<XY> tile = device().get_xy(site))
        m_promised[*tile].insert(reg->get_source_of(INPUT_PORT::CLK));
}

bool LCHIP_MANAGER::can_pack_atoms(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom) const
{
    return m_clocks.can_take(reg, io_atom->get_location_index());
}

void LCHIP_MANAGER::pack_atoms(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom)
{
    m_clocks.take(reg, io_atom->get_location_index());
}

bool CCLK::can_use_clocks(const CDB_ATOM_NODE* reg, GID site, std::vector<MSG_POST>& reasons)
{
    if (l_periphery_clocks.can_take(reg, site))
        return true;
    reasons.emplace_back(MSG_POST_TYPE::INFO, fmt::format("The I/O block of {} already has {} other clocks",
                                                          device().get_location_name(site), IO_BLOCK_CLOCKS));
    return false;
}

bool CCLK::can_use_clocks(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom)
{
    return l_periphery_clocks.can_take(reg, io_atom->get_location_index());
}

void CCLK::use_clocks(const CDB_ATOM_NODE* reg, GID site)
{
    l_periphery_clocks.take(reg, site);
}

void CCLK::use_clocks(const CDB_ATOM_NODE* reg, const CDB_ATOM_NODE* io_atom)
{
    l_periphery_clocks.take(reg, io_atom->get_location_index());
}

void CCLK::release_clocks()
{
    l_periphery_clocks = {};
}
