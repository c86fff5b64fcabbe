#include "platform/project/checker/checked_design.h"

CHECKED_DESIGN::CHECKED_DESIGN(const DEV_DEVICE& device, const CDB_ATOM_NETLIST& top, SNAPSHOT stage)
    : m_device(device), m_top(top), m_stage(stage), m_atoms(top.nodes(CDB_TRAVERSE::FLATTEN))
{
}

const DYGR_PLACE_BLOCK* CHECKED_DESIGN::get_site(const CDB_ATOM_NODE* atom) const
{
    const DYGR_PLACE_BLOCK* block = m_device.get_place_info().get_block(atom->get_location_index());
    return block && !block->is_top_level() ? block : nullptr;
}

std::string CHECKED_DESIGN::name(const CDB_ATOM_ITERM* iterm) const
{
    return fmt::format("{}/{}[{}]", name(iterm->get_my_node()), iterm->get_wysiwyg_port_name(),
                       iterm->get_literal_index());
}

std::string CHECKED_DESIGN::name(GID gid) const
{
    return m_device.get_xy(gid) ? m_device.get_location_name(gid) : fmt::format("gid {}", format_as(gid));
}
