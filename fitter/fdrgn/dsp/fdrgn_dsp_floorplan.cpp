#include "fitter/fdrgn/dsp/fdrgn_dsp_floorplan.h"

#include "fitter/fdrgn/dsp/fdrgn_qdsp_merge_util.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <unordered_set>

namespace {

using MAC_INFO = FDRGN_MAC_MERGE_MAC_INFO;

const CDB_ATOM_NODE* neighbour_at(const CDB_ATOM_NODE* atom, INPUT_PORT port)
{
    const CDB_ATOM_OTERM* source = atom->get_source_of(port);
    return source ? source->get_my_node() : nullptr;
}

const CDB_ATOM_NODE* neighbour_at(const CDB_ATOM_NODE* atom, OUTPUT_PORT port)
{
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
    const CDB_ATOM_ITERM* sink = oterm ? oterm->get_first_fanout() : nullptr;
    return sink ? sink->get_my_node() : nullptr;
}

auto* find_cell_in(auto& cells, XY tile)
{
    const auto found =
        std::partition_point(cells.begin(), cells.end(), [tile](const auto& cell) { return cell.tile < tile; });
    return found != cells.end() && found->tile == tile ? &*found : nullptr;
}

} // namespace

uint32_t FDRGN_MAC_MERGE_MAC_INFO::id() const
{
    return static_cast<uint32_t>(index_of(atom->get_id()));
}

std::string FDRGN_MAC_MERGE_MAC_INFO::name() const
{
    return atom->get_instance_name()->get_short_hpath();
}

FDRGN_DSP_FLOORPLAN::FDRGN_DSP_FLOORPLAN(const FITCC_ENV* env, FDRGN_DSP_DEVICE device,
                                         const FDRGN_QDSP_MERGE_UTIL_INTERFACE& merge_util)
    : m_device(std::move(device)), m_merge_util(merge_util)
{
    for (const XY tile : m_device.locations)
        m_cells.push_back({tile});
    for (const FMAIN_XACTO_REGION& region : env->get_xacto_region_list())
        m_regions.push_back({region.name, m_device.get_crg_dsp_boxes(region.boxes)});

    const PLACE_CONSTRAINTS& constraints = env->get_chip_db_entry()->get_constraints();
    for (CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        if (!fdrgn_is_dsp_atom(atom))
            continue;
        MAC_INFO& mac = m_info_by_atom[atom];
        mac.atom = atom;
        mac.mode = merge_util.get_mergeable_mode_of_atom(atom);
        mac.crg_id = constraints.get(atom->get_id()).region;
        mac.location_constraint =
            constraints.get_locked_for_set(atom->get_id(), CONSTRAINT_SOURCE::EFFECTIVE_LOCATION).box;
        m_macs.push_back(&mac);
    }
}

FDRGN_MAC_MERGE_DSP_CELL* FDRGN_DSP_FLOORPLAN::find_cell(XY tile)
{
    return find_cell_in(m_cells, tile);
}

const FDRGN_MAC_MERGE_DSP_CELL* FDRGN_DSP_FLOORPLAN::find_cell(XY tile) const
{
    return find_cell_in(m_cells, tile);
}

int FDRGN_DSP_FLOORPLAN::count_used_locations() const
{
    return static_cast<int>(std::count_if(m_cells.begin(), m_cells.end(), [](const CELL& cell) { return cell.first; }));
}

bool FDRGN_DSP_FLOORPLAN::allows(const MAC_INFO& mac, XY tile) const
{
    if (mac.location_constraint.is_valid() && !mac.location_constraint.contains(tile))
        return false;
    if (!mac.crg_id)
        return true;
    const std::vector<BBOX>& boxes = m_regions.at(*mac.crg_id).boxes;
    return std::any_of(boxes.begin(), boxes.end(), [tile](const BBOX& box) { return box.contains(tile); });
}

bool FDRGN_DSP_FLOORPLAN::compatible(const MAC_INFO& occupant, const MAC_INFO& newcomer) const
{
    // This refuses atoms whose boxes have no tile in common, too.
    return m_merge_util.can_merge_mac_atoms(occupant.atom, newcomer.atom, std::pair(occupant.mode, newcomer.mode));
}

std::vector<std::vector<MAC_INFO*>> FDRGN_DSP_FLOORPLAN::group_compatible_nodes()
{
    std::vector<std::vector<MAC_INFO*>> groups;
    for (MAC_INFO* mac : m_macs) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<MAC_INFO*>& members) {
            return compatible(*members.front(), *mac);
        });
        if (group == groups.end())
            group = groups.emplace(group);
        group->push_back(mac);
        mac->group = static_cast<int>(group - groups.begin());
    }
    return groups;
}

template <typename PORT>
std::vector<MAC_INFO*> FDRGN_DSP_FLOORPLAN::walk_chain(const MAC_INFO& start, std::initializer_list<PORT> ports)
{
    std::vector<MAC_INFO*> reached;
    std::unordered_set<const CDB_ATOM_NODE*> seen;
    for (auto port = ports.begin(); port != ports.end() && reached.empty(); ++port)
        for (const CDB_ATOM_NODE* atom = neighbour_at(start.atom, *port);
             m_info_by_atom.contains(atom) && seen.insert(atom).second; atom = neighbour_at(atom, *port))
            reached.push_back(&m_info_by_atom.at(atom));
    return reached;
}

std::vector<MAC_INFO*> FDRGN_DSP_FLOORPLAN::walk_up_chain(const MAC_INFO& start)
{
    return walk_chain(start, {INPUT_PORT::DSP_SCAN_IN, INPUT_PORT::DSP_CASCADE_IN});
}

std::vector<MAC_INFO*> FDRGN_DSP_FLOORPLAN::walk_down_chain(const MAC_INFO& start)
{
    return walk_chain(start, {OUTPUT_PORT::DSP_SCAN_OUT, OUTPUT_PORT::DSP_CASCADE_OUT});
}

void FDRGN_DSP_FLOORPLAN::add_chain(MAC_INFO& mac, const std::vector<MAC_INFO*>& others)
{
    if (others.empty())
        return;
    mac.chain_id = m_num_chains++;
    for (MAC_INFO* other : others)
        other->chain_id = mac.chain_id;
}
