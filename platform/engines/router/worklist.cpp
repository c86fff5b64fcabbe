#include "platform/engines/router/worklist.h"

#include "platform/engines/router/register_sites.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

ROUTE_WORKLIST::ROUTE_WORKLIST(CDB_CHIP_DB_ENTRY& chip, const VODAZ::IR_PARAMS& params)
    : m_chip(chip),
      m_routing(chip.get_routing()),
      m_modifier(m_routing, "router"),
      m_places_registers(params.place_fabric_registers)
{
}

void ROUTE_WORKLIST::add(CDB_ATOM_ITERM* sink)
{
    if (route_is_complete(m_routing, sink))
        list(sink);
    else if (route_is_needed(sink))
        make_job(sink);
}

void ROUTE_WORKLIST::add_anew(CDB_ATOM_ITERM* sink)
{
    if (!route_is_complete(m_routing, sink) || route_is_read_only(sink))
        add(sink);
    else // Sinks on one pin share every wire, so none can get a new route alone.
        vacate(U2B2_PORT_MAP_DB::get_pin(sink));
}

void ROUTE_WORKLIST::vacate(GID element)
{
    for (RECORD_ID leaf : m_routing.leaves(m_routing.find(element))) {
        CDB_ATOM_ITERM* sink = m_routing.get_iterm(leaf);
        if (sink && route_is_needed(sink) && !route_is_read_only(sink))
            make_job(sink);
    }
}

void ROUTE_WORKLIST::list(CDB_ATOM_ITERM* sink)
{
    if (!m_is_job.try_emplace(sink, false).second)
        return;
    m_listed.push_back(sink);
    for (const CDB_ATOM_ITERM* end : route_segments_of(sink)) {
        if (end != sink && m_known_registers.insert(end->get_my_node()).second)
            m_registers.emplace_back(end->get_my_node(), end->get_my_node()->get_location_index());
    }
}

void ROUTE_WORKLIST::make_job(CDB_ATOM_ITERM* sink)
{
    list(sink);
    if (std::exchange(m_is_job[sink], true))
        return;
    ROUTE_JOB& job = m_jobs.emplace_back(ROUTE_JOB{sink});
    for (RECORD_ID leaf = m_routing.find(sink); leaf != RECORD_ID::NONE; leaf = m_routing.find(sink)) {
        job.vias = vias_of(sink, leaf);
        if (m_places_registers)
            free_stranded_register(sink, leaf);
        m_modifier.erase_leaf(leaf);
    }
}

/// The elements of a route that lacks a stretch but is right at both ends.
std::vector<GID> ROUTE_WORKLIST::vias_of(const CDB_ATOM_ITERM* sink, RECORD_ID leaf) const
{
    const std::vector<RECORD_ID> path = m_routing.path_to(leaf);
    const CDB_ATOM_OTERM* driver = route_driver_of(sink);
    if (std::none_of(path.begin(), path.end(), [&](RECORD_ID record) { return m_routing.is_virtual(record); }) ||
        path.front() != m_routing.find(driver))
        return {};
    if (m_routing.is_element(path[1]) && m_routing.get_gid(path[1]) != U2B2_PORT_MAP_DB::get_pin(driver))
        return {};

    std::vector<GID> vias;
    std::vector<const CDB_ATOM_NODE*> passed;
    for (RECORD_ID record : path) {
        if (m_routing.is_element(record))
            vias.push_back(m_routing.get_gid(record));
        if (const CDB_ATOM_NODE* met = m_routing.get_register(record))
            passed.push_back(met);
    }
    const GID pin = U2B2_PORT_MAP_DB::get_pin(sink);
    if (m_routing.is_virtual(m_routing.get_parent(leaf)))
        vias.push_back(pin);
    return passed == route_placed_registers_of(sink) && !vias.empty() && vias.back() == pin ? vias : std::vector<GID>();
}

/// A register on the mux in front of a pin is of no use once its sink has gone to another pin.
void ROUTE_WORKLIST::free_stranded_register(CDB_ATOM_ITERM* sink, RECORD_ID leaf)
{
    const RECORD_ID pin = m_routing.get_parent(leaf);
    const RECORD_ID mux = pin == RECORD_ID::NONE ? RECORD_ID::NONE : m_routing.get_parent(pin);
    CDB_ATOM_NODE* stranded = mux == RECORD_ID::NONE ? nullptr : m_routing.get_register(mux);
    if (!stranded || !route_register_may_move(m_chip, stranded))
        return;
    const std::vector<const CDB_ATOM_NODE*> own = route_placed_registers_of(sink);
    const GRAPH_TYPE edge = m_routing.get_dygr_route_info().get_top_level_graph_from_edge(
        m_routing.get_gid(mux), U2B2_PORT_MAP_DB::get_pin(sink));
    if (!own.empty() && own.back() == stranded && edge == GRAPH_TYPE::FULL)
        stranded->set_location_index(GID::NONE);
}

std::vector<ROUTE_JOB> ROUTE_WORKLIST::take_jobs()
{
    clear_way_for_listed();
    if (m_places_registers) {
        site_registers();
        clear_way_for_listed();
    }
    return std::move(m_jobs);
}

void ROUTE_WORKLIST::clear_way_for_listed()
{
    // Clearing takes on further sinks, and they bring further registers.
    for (size_t registers = 0; m_cleared_count < m_listed.size(); ++m_cleared_count) {
        const CDB_ATOM_ITERM* sink = m_listed[m_cleared_count];
        if (const CDB_ATOM_OTERM* driver = route_driver_of(sink); m_cleared_drivers.insert(driver).second)
            clear_driver(driver);
        clear_element(U2B2_PORT_MAP_DB::get_pin(sink));
        for (; registers < m_registers.size(); ++registers)
            clear_element(m_registers[registers].first->get_location_index());
    }
}

/// Leaves the driver's tree on the driver's pin alone, and that pin to the driver's tree alone.
void ROUTE_WORKLIST::clear_driver(const CDB_ATOM_OTERM* driver)
{
    const GID pin = U2B2_PORT_MAP_DB::get_pin(driver);
    if (const RECORD_ID root = m_routing.find(driver); root != RECORD_ID::NONE) {
        std::vector<GID> old_pins;
        for (RECORD_ID child : m_routing.children(root))
            old_pins.push_back(m_routing.get_gid(child));
        std::erase(old_pins, pin);
        for (GID old_pin : old_pins)
            clear_element(old_pin);
    }
    const RECORD_ID holder = m_routing.find(pin);
    if (holder != RECORD_ID::NONE && m_routing.get_parent(holder) != m_routing.find(driver))
        clear_element(pin);
}

/// Takes away every branch behind the element that is no complete connection. Bare wires stay only beside one that is.
void ROUTE_WORKLIST::clear_element(GID element)
{
    if (!m_routing.is_used(element))
        return;
    bool is_in_use = false;
    for (RECORD_ID leaf : m_routing.leaves(m_routing.find(element))) {
        if (!m_routing.is_live(leaf) || !m_routing.is_sink(leaf))
            continue;
        CDB_ATOM_ITERM* sink = m_routing.get_iterm(leaf);
        if (sink && route_is_complete(m_routing, sink))
            is_in_use = true;
        else if (sink && route_is_needed(sink))
            make_job(sink);
        else
            m_modifier.erase_leaf(leaf);
    }
    if (is_in_use || !m_routing.is_used(element))
        return;
    for (RECORD_ID leaf : m_routing.leaves(m_routing.find(element)))
        m_modifier.erase_leaf(leaf);
}

/// A register that fits nowhere on its route has all its sinks routed anew, and finds its site with them.
void ROUTE_WORKLIST::site_registers()
{
    std::vector<CDB_ATOM_NODE*> sited;
    for (size_t index = m_registers.size(); index-- > 0;) {
        CDB_ATOM_NODE* route_register = m_registers[index].first;
        if (route_register->is_placed())
            continue;
        if (const GID site = route_find_site_on_route(m_chip, route_register); site != GID::NONE) {
            route_register->set_location_index(site);
            sited.push_back(route_register);
            continue;
        }
        for (CDB_ATOM_ITERM* sink : route_register_sinks(route_register))
            make_job(sink);
    }
    for (CDB_ATOM_NODE* route_register : sited) {
        if (!m_routing.is_used(route_register->get_location_index()))
            route_register->set_location_index(GID::NONE);
    }
}

std::vector<CDB_ATOM_ITERM*> ROUTE_WORKLIST::clocks_of_moved_registers() const
{
    std::vector<CDB_ATOM_ITERM*> clocks;
    for (const auto& [route_register, old_site] : m_registers) {
        CDB_ATOM_ITERM* clock = route_register->get_input_term_by_type(INPUT_PORT::CLK);
        if (clock && route_register->get_location_index() != old_site)
            clocks.push_back(clock);
    }
    return clocks;
}
