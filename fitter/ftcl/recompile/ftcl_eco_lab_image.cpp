#include "fitter/ftcl/recompile/ftcl_eco_lab_image.h"

#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "platform/core/sprintf.h"
#include "platform/device/dev_device.h"
#include "platform/device/lab_layout.h"
#include "platform/fitter/a2c_interface.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

bool is_bound_to_its_place(const PLACED_ATOM& cell)
{
    const FMAIN_LOCKED_CONSTRAINT constraint = CDB_CHIP_DB_ENTRY::get()->get_constraints().get_locked_for_set(
        cell.atom->get_id(), CONSTRAINT_SOURCE::ANY_LOCKED_AREA);
    return lab_is_fabric_place(cell.z) || !cell.atom->is_modifiable() || constraint.is_specified_exactly();
}

} // namespace

LAB_IMAGE::LAB_IMAGE(XY lab) : m_lab(lab)
{
    const DEV_DEVICE& device = CDB_CHIP_DB_ENTRY::get()->get_device();
    m_block = device.get_place_info().get_top_level_gid(lab);
    if (m_block != GID::NONE && device.get_element_enum(m_block) == DEVICE_ELEMENT::LAB)
        m_cells = place_occupants(m_block);

    m_movable_ales.resize(LAB_ALES);
    std::iota(m_movable_ales.begin(), m_movable_ales.end(), 0);
    for (const PLACED_ATOM& cell : m_cells) {
        if (cell.atom->is_lcell() && CUT_LCELL_UTIL::is_atom_part_of_chain(cell.atom))
            std::erase(m_movable_ales, lab_ale_of(cell.z));
    }
}

bool LAB_IMAGE::is_supported() const
{
    return !m_cells.empty() && m_movable_ales.size() >= 2 && std::ranges::none_of(m_cells, is_bound_to_its_place);
}

std::string LAB_IMAGE::describe() const
{
    return stl_sprintf("LAB_IMAGE(%d,%d) chain_ales=%u", m_lab.x, m_lab.y, LAB_ALES - m_movable_ales.size());
}

LAB_IMAGE::PERMUTATION LAB_IMAGE::get_identity() const
{
    PERMUTATION permutation(m_movable_ales.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    return permutation;
}

bool LAB_IMAGE::apply(const PERMUTATION& permutation) const
{
    VCM& vcm = FTCL_ECO_CONTEXT::get().vcm;
    for (const PLACED_ATOM& cell : m_cells) {
        if (std::ranges::binary_search(m_movable_ales, lab_ale_of(cell.z)))
            vcm.set_location(cell.atom, GID::NONE);
    }

    bool is_placed = true;
    for (size_t rank = 0; rank < permutation.size(); ++rank) {
        for (const PLACED_ATOM& cell : m_cells) {
            if (lab_ale_of(cell.z) != m_movable_ales[permutation[rank]])
                continue;
            const int z = m_movable_ales[rank] * ALE_PLACES + cell.z % ALE_PLACES;
            ftcl_debug_print("move lab %d,%d sub %d to %d (idx=%d, dst=%d)", m_lab.x, m_lab.y, cell.z, z,
                             permutation[rank], rank);
            is_placed &= vcm.set_location(cell.atom, place_site_of(m_block, z));
        }
    }
    if (!is_placed ||
        vcm.check_placement_legality(m_cells.back().atom->get_location_index()) != VCM_IMPLEMENT_STATUS::OK)
        return false;
    print_output_mappings();
    return true;
}

// Each half of an ALE that now drives the LAB's outputs from one terminal alone: the cell ports that serve it. Port
// maps follow from the placement, so they need no second port here.
void LAB_IMAGE::print_output_mappings() const
{
    if (!ftcl_debug_level_enabled())
        return;
    std::map<int, std::vector<const CDB_ATOM_OTERM*>> mapped_by_half;
    for (const PLACED_ATOM& cell : place_occupants(m_block)) {
        if (cell.z >= LAB_LOGIC_PLACES || !std::ranges::binary_search(m_movable_ales, lab_ale_of(cell.z)))
            continue;
        for (const CDB_ATOM_OTERM* oterm : cell.atom->oterms())
            if (!A2C_INTERFACE::get_atom_mapping(oterm).empty())
                mapped_by_half[cell.z / HALF_PLACES].push_back(oterm);
    }
    for (const auto& [half, oterms] : mapped_by_half) {
        if (oterms.size() != 1)
            continue;
        const CDB_ATOM_OTERM* oterm = oterms.front();
        for (const std::string& symbol : A2C_INTERFACE::get_atom_mapping(oterm))
            ftcl_debug_print("EXISTING_MAPPING %s for oterm %d:%s", symbol, format_as(oterm->get_my_node()->get_id()),
                             enum_name(oterm->get_port_type()));
    }
}
