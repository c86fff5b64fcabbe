#include "platform/routing/connections.h"

#include "platform/device/dygr_route_info.h"
#include "platform/device/fdi_timing_model.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/port_map.h"

#include <algorithm>

namespace {

/// The route register that drives the input, if one does.
CDB_ATOM_NODE* register_before(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* source = iterm ? iterm->get_source() : nullptr;
    return source && source->get_my_node()->is_route_register() ? source->get_my_node() : nullptr;
}

CDB_ATOM_ITERM* data_input_of(const CDB_ATOM_NODE* route_register)
{
    return route_register->get_input_term_by_type(INPUT_PORT::D);
}

CDB_ATOM_NODE* placed_register_before(const CDB_ATOM_ITERM* iterm)
{
    CDB_ATOM_NODE* atom = register_before(iterm);
    while (atom && !atom->is_placed())
        atom = register_before(data_input_of(atom));
    return atom;
}

bool is_mounted_on(const CDB_RE_ROUTING& routing, RECORD_ID record, GID pin)
{
    return record != RECORD_ID::NONE && pin != GID::NONE && routing.get_gid(record) == pin;
}

} // namespace

bool route_passes_through(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_used_as(INPUT_PORT::D) && iterm->get_my_node()->is_route_register();
}

CDB_ATOM_OTERM* route_driver_of(const CDB_ATOM_ITERM* iterm)
{
    // A mark left at every power of two is met again exactly when the registers form a ring.
    const CDB_ATOM_ITERM* mark = iterm;
    for (size_t steps = 1; const CDB_ATOM_NODE* route_register = register_before(iterm); ++steps) {
        iterm = data_input_of(route_register);
        if (!iterm || iterm == mark)
            return nullptr;
        if ((steps & (steps - 1)) == 0)
            mark = iterm;
    }
    return iterm->get_source();
}

std::vector<CDB_ATOM_ITERM*> route_sinks_of(const CDB_ATOM_OTERM* oterm)
{
    std::vector<CDB_ATOM_ITERM*> inputs = oterm->fanout();
    for (size_t next = 0; next < inputs.size(); ++next) {
        if (!route_passes_through(inputs[next]))
            continue;
        for (const CDB_ATOM_OTERM* output : inputs[next]->get_my_node()->oterms()) {
            // An input has one source, so a ring can only close at the start.
            if (output == oterm)
                continue;
            const std::vector<CDB_ATOM_ITERM*> behind = output->fanout();
            inputs.insert(inputs.end(), behind.begin(), behind.end());
        }
    }
    std::erase_if(inputs, route_passes_through);
    return inputs;
}

std::vector<CDB_ATOM_ITERM*> route_segments_of(CDB_ATOM_ITERM* iterm)
{
    std::vector<CDB_ATOM_ITERM*> ends{iterm};
    while (const CDB_ATOM_NODE* route_register = register_before(ends.back())) {
        CDB_ATOM_ITERM* data = data_input_of(route_register);
        if (!data || std::find(ends.begin(), ends.end(), data) != ends.end())
            break;
        ends.push_back(data);
    }
    std::reverse(ends.begin(), ends.end());
    return ends;
}

std::vector<const CDB_ATOM_NODE*> route_placed_registers_of(const CDB_ATOM_ITERM* iterm)
{
    std::vector<const CDB_ATOM_NODE*> registers;
    if (!route_driver_of(iterm))
        return registers;
    for (const CDB_ATOM_NODE* atom = placed_register_before(iterm); atom;
         atom = placed_register_before(data_input_of(atom)))
        registers.insert(registers.begin(), atom);
    return registers;
}

bool route_is_read_only(const CDB_ATOM_ITERM* iterm)
{
    if (iterm->get_my_node()->is_modifiable())
        return false;
    const CDB_ATOM_OTERM* driver = route_driver_of(iterm);
    return !driver || !driver->get_my_node()->is_modifiable();
}

bool route_is_needed(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* driver = route_driver_of(iterm);
    return driver && U2B2_PORT_MAP_DB::get_pin(iterm) != GID::NONE && U2B2_PORT_MAP_DB::get_pin(driver) != GID::NONE;
}

bool route_is_complete(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    const RECORD_ID leaf = routing.find(iterm);
    const CDB_ATOM_OTERM* driver = leaf == RECORD_ID::NONE ? nullptr : route_driver_of(iterm);
    if (!driver || !is_mounted_on(routing, routing.get_parent(leaf), U2B2_PORT_MAP_DB::get_pin(iterm)))
        return false;

    const CDB_ATOM_NODE* awaited = placed_register_before(iterm);
    RECORD_ID top = leaf;
    RECORD_ID record = routing.get_parent(leaf);
    for (; record != RECORD_ID::NONE && routing.is_element(record); record = routing.get_parent(record)) {
        top = record;
        if (const CDB_ATOM_NODE* met = routing.get_register(record)) {
            if (met != awaited)
                return false;
            awaited = placed_register_before(data_input_of(met));
        }
    }
    return !awaited && record != RECORD_ID::NONE && routing.is_port(record) && routing.get_port(record) == driver &&
           is_mounted_on(routing, top, U2B2_PORT_MAP_DB::get_pin(driver));
}

std::vector<CDB_ATOM_ITERM*> route_find_unrouted(const CDB_RE_ROUTING& routing, const CDB_ATOM_NETLIST& top)
{
    std::vector<CDB_ATOM_ITERM*> unrouted;
    for (const CDB_ATOM_NODE* atom : top.nodes()) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (!route_is_complete(routing, iterm) && route_is_needed(iterm))
                unrouted.push_back(iterm);
        }
    }
    return unrouted;
}

std::optional<std::vector<PICOSECONDS>> route_segment_delays(const CDB_RE_ROUTING& routing, CDB_ATOM_ITERM* sink)
{
    if (!route_is_complete(routing, sink))
        return std::nullopt;

    const std::vector<CDB_ATOM_ITERM*> ends = route_segments_of(sink);
    std::vector<PICOSECONDS> delays(ends.size());
    RECORD_ID record = routing.get_parent(routing.find(sink));
    // From the sink up, one stretch between placed registers at a time.
    for (size_t end = ends.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && !ends[begin - 1]->get_my_node()->is_placed())
            --begin;
        const GID start = begin > 0 ? ends[begin - 1]->get_my_node()->get_location_index() : GID::NONE;

        PICOSECONDS stretch = 0;
        for (; routing.get_gid(record) != start; record = routing.get_parent(record)) {
            const DYGR_ROUTE_ELEMENT& element = routing.get_dygr_route_info().get_element(routing.get_gid(record));
            stretch += fdi_element_delay(element, routing.get_child_count(record));
        }
        for (; end > begin; --end) {
            delays[end - 1] = stretch / static_cast<PICOSECONDS>(end - begin);
            stretch -= delays[end - 1];
        }
    }
    return delays;
}
