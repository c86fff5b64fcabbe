#include "platform/engines/editor/lchip_hipi_manager.h"

#include "platform/device/dev_device.h"
#include "platform/engines/router/vodaz.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

LCHIP_HIPI_MANAGER::ANSWER LCHIP_HIPI_MANAGER::can_place(GID site, const CDB_ATOM_OTERM* clock) const
{
    if (!m_chip.get_device().is_hipi_gid(site))
        return {false, CONFLICT::NO_SITE};
    // A pulse mux carries the clock of the registers behind it, whether that is routed yet or not.
    const DYGR_ROUTE_INFO& route_info = m_chip.get_device().get_route_info();
    const GID pulse_mux = route_info.get_hipi_pulse_mux(site);
    for (const CDB_ATOM_NODE* other : m_chip.get_place_db().get_atoms_at(route_info.get_element(site).get_xy())) {
        const GID other_site = other->get_location_index();
        if (other_site != site && is_routing_gid(other_site) &&
            route_info.get_hipi_pulse_mux(other_site) == pulse_mux && other->get_source_of(INPUT_PORT::CLK) != clock)
            return {false, CONFLICT::OTHER_CLOCK};
    }
    return {true, CONFLICT::NONE};
}

std::vector<BBOX> LCHIP_HIPI_MANAGER::get_routed_clock_region(const CDB_ATOM_OTERM* oterm) const
{
    const DEV_DEVICE& device = m_chip.get_device();
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    const RECORD_ID root = routing.find(oterm);
    if (root == RECORD_ID::NONE)
        return {};

    for (GID network : device.get_route_info().get_global_clock_roots()) {
        if (routing.is_used(network) && routing.get_root(routing.find(network)) == root)
            return {device.get_bounds()};
    }
    // A pulse generator joins the network inside its own sector.
    std::vector<BBOX> sectors;
    const std::optional<XY> tile = device.get_xy(oterm->get_my_node()->get_location_index());
    if (oterm->get_my_node()->is(ATOM_TYPE::CLK_PULSE) && tile) {
        std::ranges::copy_if(device.get_clock_regions(), std::back_inserter(sectors),
                             [&](const BBOX& sector) { return sector.contains(*tile); });
    }
    return sectors;
}

bool LCHIP_HIPI_MANAGER::commit_clock_routing()
{
    VODAZ::INCREMENTAL_ROUTER router(m_chip, {});
    for (const CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes()) {
        if (CDB_ATOM_ITERM* clock = atom->is_route_register() ? atom->get_input_term_by_type(INPUT_PORT::CLK) : nullptr)
            router.add_connection(clock);
    }
    const bool is_routed = router.route_all_new_connections().routing_succeeded();
    router.commit();
    return is_routed;
}
