#include "platform/timing/pti_local_routing_annotator.h"

#include "platform/device/dygr_route_info.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

/// From the input upwards, as far as the driver or a fabric register.
std::vector<RECORD_ID> elements_of_segment(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    std::vector<RECORD_ID> elements;
    const RECORD_ID end = routing.find_through_register(iterm);
    for (RECORD_ID record = end; record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        if (record != end && (!routing.is_element(record) || routing.get_register(record)))
            break;
        if (routing.is_element(record))
            elements.push_back(record);
    }
    return elements;
}

/// The lines and muxes of a block are too few to give away.
bool can_dangle(const DYGR_ROUTE_ELEMENT& element)
{
    return element.get_length() > 0 && !element.is_clock_network();
}

} // namespace

std::vector<PTI_DANGLING_RE_DELAY>
PTI_LOCAL_ROUTING_ANNOTATOR::find_dangling_routes_to_increase_iterm_delay(const CDB_ATOM_ITERM* iterm) const
{
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    const DYGR_ROUTE_INFO& graph = routing.get_dygr_route_info();
    const FDI_TIMING_MODEL& model = FDI_TIMING_MODEL::get_timing_model(m_corner);
    const std::vector<RECORD_ID> segment = elements_of_segment(routing, iterm);

    // A segment is scaled to its corner as a whole, so the rounding depends on all of it.
    PICOSECONDS delay = 0;
    for (const RECORD_ID record : segment)
        delay += fdi_element_delay(graph.get_element(routing.get_gid(record)), routing.get_child_count(record));
    const PICOSECONDS unloaded = model.scale_wire(delay);

    std::vector<PTI_DANGLING_RE_DELAY> wires;
    for (const RECORD_ID record : segment) {
        const GID parent = routing.get_gid(record);
        const DYGR_ROUTE_ELEMENT& element = graph.get_element(parent);
        if (routing.get_register(record) || element.get_load_delay() == 0)
            continue;
        int room = element.get_fanout_limit() - routing.get_child_count(record);
        for (const GID child : graph.fanout_gids(parent)) {
            if (room <= 0 || !can_dangle(graph.get_element(child)) || routing.is_used(child) ||
                std::ranges::find(wires, child, &PTI_DANGLING_RE_DELAY::child) != wires.end())
                continue;
            --room;
            delay += element.get_load_delay();
            wires.push_back({parent, child, model.scale_wire(delay) - unloaded});
        }
    }
    return wires;
}
