#include "platform/engines/editor/vcm_pending_work.h"

#include "platform/device/dev_device.h"
#include "platform/engines/editor/lchip_hipi_manager.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

using KIND = VCM_CHANGE::KIND;
using STATUS = VCM_IMPLEMENT_STATUS;

namespace {

bool is_periphery(const CDB_ATOM_NODE* atom)
{
    return atom->needs_site() && CDB_ATOM_DEFINITION::of(atom->get_type()).is_periphery;
}

bool has_sink(const CDB_RE_ROUTING& routing, RECORD_ID record)
{
    if (routing.is_sink(record))
        return true;
    for (RECORD_ID child = routing.get_first_child(record); child != RECORD_ID::NONE;
         child = routing.get_next_sibling(child)) {
        if (has_sink(routing, child))
            return true;
    }
    return false;
}

// Some terminals, such as a pad's, have no pin and are wired only inside their block.
bool is_out_of_reach(const CDB_ATOM_ITERM* sink)
{
    const auto is_on_device = [](const CDB_ATOM_NODE* atom) { return atom->is_placed() && !atom->is_port(); };
    const CDB_ATOM_OTERM* driver = route_driver_of(sink);
    return driver && is_on_device(driver->get_my_node()) && is_on_device(sink->get_my_node()) &&
           !route_passes_through(sink) && !route_is_needed(sink) && !U2B2_PORT_MAP_DB::is_fed_internally(sink);
}

// The register may be no part of the edit, which can have taken away its driver in another partition.
bool is_behind_stranded_register(const CDB_ATOM_ITERM* sink)
{
    const CDB_ATOM_OTERM* source = sink->get_source();
    return source && source->get_my_node()->is_placed() && !route_driver_of(sink);
}

STATUS status_of(VODAZ::IR_FAILURE failure)
{
    switch (failure) {
    case VODAZ::IR_FAILURE::NONE: return STATUS::OK;
    case VODAZ::IR_FAILURE::CLOCK_OVERUSE: return STATUS::CLOCK_OVERUSE;
    case VODAZ::IR_FAILURE::NO_REGISTER_SITE: return STATUS::HIPI_PLACEMENT_FAILED;
    case VODAZ::IR_FAILURE::NO_ROUTE: break;
    }
    return STATUS::NO_ROUTE;
}

} // namespace

std::vector<CDB_ATOM_ITERM*> vcm_sinks_behind(CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (!atom->is_hierarchy_boundary() && !route_passes_through(iterm))
        return {iterm};
    const CDB_ATOM_OTERM* onward = atom->is_hierarchy_boundary() ? cdb_hier_get_equivalent_oterm(iterm)
                                                                 : atom->get_output_term_by_type(OUTPUT_PORT::Q);
    return onward ? route_sinks_of(onward) : std::vector<CDB_ATOM_ITERM*>{};
}

void vcm_erase_branch(CDB_RE_ROUTING_MODIFIER& modifier, const CDB_ATOM_LOGICAL_PORT& input)
{
    const CDB_RE_ROUTING& routing = modifier.get_routing();
    RECORD_ID record = routing.find(input);
    while (record != RECORD_ID::NONE) {
        const RECORD_ID parent = routing.get_parent(record);
        modifier.erase(record);
        record = parent != RECORD_ID::NONE && !has_sink(routing, parent) ? parent : RECORD_ID::NONE;
    }
}

STATUS vcm_check_site(GID site)
{
    switch (place_check_location(site)) {
    case BLOCK_FAULT::NONE: return STATUS::OK;
    case BLOCK_FAULT::WRONG_SITE:
    case BLOCK_FAULT::SITE_TAKEN:
    case BLOCK_FAULT::ALE_INPUTS:
    case BLOCK_FAULT::ALE_CONTROLS: return STATUS::ALM_ILLEGAL;
    case BLOCK_FAULT::FABRIC_REGISTER: return STATUS::HIPI_PLACEMENT_FAILED;
    case BLOCK_FAULT::FABRIC_CLOCK: return STATUS::CLOCK_OVERUSE;
    default: return STATUS::LAB_ILLEGAL;
    }
}

VCM_PENDING_WORK::VCM_PENDING_WORK(CDB_CHIP_DB_ENTRY& chip, std::span<const VCM_CHANGE> changes) : m_chip(chip)
{
    for (const VCM_CHANGE& change : changes)
        add(change);
}

void VCM_PENDING_WORK::add(const VCM_CHANGE& change)
{
    CDB_ATOM_NODE* atom = change.atom;
    if (!atom) {
        if (change.port.is_output)
            add_output(change.port);
        else if (CDB_ATOM_ITERM* iterm = m_chip.get_atom_netlist()->find_iterm(change.port))
            add_input(iterm, change.kind == KIND::REROUTE);
        else
            m_inputs.insert(change.port);
        return;
    }

    m_atoms.emplace(atom->get_id(), atom);
    m_changes_dont_touch_atom |= atom->is_timing_dont_touch() && change.kind != KIND::CONFIGURED;
    m_changes_periphery |= is_periphery(atom) && change.kind != KIND::CONFIGURED && change.kind != KIND::CONNECTION;
    if (change.kind == KIND::ADDED)
        m_created.insert(atom->get_id());

    add_site(change.site);
    add_site(atom->get_location_index());
    if (change.kind != KIND::CONNECTION)
        add_terminals_of(atom);
    else if (CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(change.port.get_input_port(), change.port.index))
        add_input(iterm, false);
}

void VCM_PENDING_WORK::add_terminals_of(const CDB_ATOM_NODE* atom)
{
    for (CDB_ATOM_ITERM* iterm : atom->iterms())
        add_input(iterm, false);
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        add_output(oterm);
}

// Pins are shared out within a logic element, or within a whole hard block, so the neighbours' pins may have moved.
void VCM_PENDING_WORK::add_site(GID site)
{
    if (site == GID::NONE || !m_sites.insert(site).second || is_routing_gid(site))
        return;
    const PLACE_DB& place_db = m_chip.get_place_db();
    const DEV_DEVICE& device = m_chip.get_device();
    const GID block = device.get_place_info().get_top_level_gid(site);
    const bool is_lab = device.get_element_enum(block) == DEVICE_ELEMENT::LAB;
    for (const CDB_ATOM_NODE* neighbour : is_lab ? place_db.get_ale_atoms_of(site) : place_db.get_atoms_in_bcm(block)) {
        for (CDB_ATOM_ITERM* iterm : neighbour->iterms())
            add_input(iterm, false);
    }
}

void VCM_PENDING_WORK::add_input(CDB_ATOM_ITERM* iterm, bool must_reroute)
{
    // A register that has just moved into the fabric still has the branch that ended at it.
    m_inputs.insert(iterm);
    for (CDB_ATOM_ITERM* sink : vcm_sinks_behind(iterm)) {
        m_inputs.insert(sink);
        if (must_reroute)
            m_must_reroute.insert(sink);
        // Behind a boundary, a new source is news to the sink's block too.
        if (iterm->get_my_node()->is_hierarchy_boundary())
            add_site(sink->get_my_node()->get_location_index());
    }
}

void VCM_PENDING_WORK::add_output(const CDB_ATOM_LOGICAL_PORT& port)
{
    if (!m_outputs.insert(port).second)
        return;
    if (const CDB_ATOM_OTERM* oterm = m_chip.get_atom_netlist()->find_oterm(port)) {
        for (CDB_ATOM_ITERM* sink : route_sinks_of(oterm))
            m_inputs.insert(sink);
    }
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    if (const RECORD_ID root = routing.find(port); root != RECORD_ID::NONE) {
        for (RECORD_ID leaf : routing.leaves(root)) {
            if (routing.is_sink(leaf))
                m_inputs.insert(routing.get_port(leaf));
        }
    }
}

std::vector<CDB_ATOM_NODE*> VCM_PENDING_WORK::get_unplaced_atoms(bool with_route_registers) const
{
    std::vector<CDB_ATOM_NODE*> unplaced;
    for (const auto& [id, atom] : m_atoms) {
        if (atom->is_live() && atom->needs_site() && !atom->is_placed() &&
            (with_route_registers || !atom->is_route_register()))
            unplaced.push_back(atom);
    }
    return unplaced;
}

std::vector<ATOM_ID> VCM_PENDING_WORK::get_created_atoms() const
{
    std::vector<ATOM_ID> created;
    std::ranges::copy_if(m_created, std::back_inserter(created), [&](ATOM_ID id) { return m_atoms.at(id)->is_live(); });
    return created;
}

STATUS VCM_PENDING_WORK::check_edits() const
{
    if (m_changes_dont_touch_atom)
        return STATUS::DONT_TOUCH_NODE;
    return m_changes_periphery ? STATUS::PERIPHERY_CHANGE : STATUS::OK;
}

STATUS VCM_PENDING_WORK::check_placement() const
{
    const DYGR_PLACE_INFO& place_info = m_chip.get_device().get_place_info();
    std::set<GID> checked_blocks;
    for (GID site : m_sites) {
        if (is_block_gid(site) && !checked_blocks.insert(place_info.get_top_level_gid(site)).second)
            continue;
        if (const STATUS status = vcm_check_site(site); status != STATUS::OK)
            return status;
    }
    return STATUS::OK;
}

STATUS VCM_PENDING_WORK::check_route_registers() const
{
    for (const auto& [id, atom] : m_atoms) {
        if (!atom->is_live() || !atom->is_route_register())
            continue;
        const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(INPUT_PORT::CLK);
        if (!clock || !clock->get_source() || !clock->is_global())
            return STATUS::NON_GLOBAL_HIPI_CLOCK;
        if (!can_be_global(clock->get_source()))
            return STATUS::GLOBAL_NOT_ROUTED;
        CDB_ATOM_ITERM* data = atom->get_input_term_by_type(INPUT_PORT::D);
        const bool has_route_to_sit_on = data && std::ranges::any_of(vcm_sinks_behind(data), route_is_needed);
        if (!has_route_to_sit_on || !m_chip.get_device().has_fabric_registers())
            return STATUS::HIPI_PLACEMENT_FAILED;
    }
    return STATUS::OK;
}

STATUS VCM_PENDING_WORK::check_route_of(const CDB_ATOM_ITERM* sink) const
{
    const CDB_ATOM_OTERM* driver = route_driver_of(sink);
    if (driver->get_my_node()->is_timing_dont_touch() || sink->get_my_node()->is_timing_dont_touch())
        return STATUS::DONT_TOUCH_ROUTING;
    return sink->is_global() && !can_be_global(driver) ? STATUS::GLOBAL_NOT_ROUTED : STATUS::OK;
}

// An edit may use the global networks, but does not hand one to ordinary logic.
bool VCM_PENDING_WORK::can_be_global(const CDB_ATOM_OTERM* driver) const
{
    const CDB_ATOM_NODE* source = driver->get_my_node();
    const bool is_logic = source->is_lcell() || source->is_logic_module() || source->is_ff();
    return !is_logic || !LCHIP_HIPI_MANAGER(m_chip).get_routed_clock_region(driver).empty();
}

bool VCM_PENDING_WORK::needs_work(CDB_ATOM_ITERM* sink) const
{
    if (m_must_reroute.contains(sink) || !route_is_complete(m_chip.get_routing(), sink))
        return true;
    return std::ranges::any_of(route_segments_of(sink),
                               [](const CDB_ATOM_ITERM* iterm) { return !iterm->get_my_node()->is_placed(); });
}

void VCM_PENDING_WORK::erase_unwanted_routing()
{
    CDB_RE_ROUTING& routing = m_chip.get_routing();
    CDB_RE_ROUTING_MODIFIER modifier(routing, "vcm_implement");
    for (const CDB_ATOM_LOGICAL_PORT& port : m_inputs) {
        const CDB_ATOM_ITERM* iterm = m_chip.get_atom_netlist()->find_iterm(port);
        if (!iterm || !route_is_needed(iterm))
            vcm_erase_branch(modifier, port);
    }
    for (const CDB_ATOM_LOGICAL_PORT& port : m_outputs) {
        const RECORD_ID root = routing.find(port);
        if (root == RECORD_ID::NONE)
            continue;
        const CDB_ATOM_OTERM* oterm = routing.get_oterm(root);
        if (!oterm || oterm->get_my_node()->is_route_register() || !has_sink(routing, root))
            modifier.erase(root);
    }
}

void VCM_PENDING_WORK::route(const VCM_IMPLEMENT_ARGS& args, VCM_RESULT& result)
{
    result.status = check_route_registers();
    std::vector<CDB_ATOM_ITERM*> sinks;
    for (auto port = m_inputs.begin(); port != m_inputs.end() && result.is_ok(); ++port) {
        CDB_ATOM_ITERM* sink = m_chip.get_atom_netlist()->find_iterm(*port);
        if (sink && route_is_needed(sink) && needs_work(sink)) {
            sinks.push_back(sink);
            result.status = check_route_of(sink);
        } else if (sink && is_out_of_reach(sink)) {
            result.status = STATUS::NO_ROUTE;
        } else if (sink && is_behind_stranded_register(sink)) {
            result.status = STATUS::HIPI_PLACEMENT_FAILED;
        }
    }
    if (!result.is_ok())
        return;

    erase_unwanted_routing();
    call_router(sinks, args, result);
    if (result.is_ok() && !get_unplaced_atoms(true).empty())
        result.status = STATUS::HIPI_PLACEMENT_FAILED;
}

void VCM_PENDING_WORK::call_router(const std::vector<CDB_ATOM_ITERM*>& sinks, const VCM_IMPLEMENT_ARGS& args,
                                   VCM_RESULT& result)
{
    VODAZ::INCREMENTAL_ROUTER router(m_chip,
                                     {.place_fabric_registers = true,
                                      .aggressive_routability = args.aggressive_routability && args.preserve.empty(),
                                      .delay_budgets = &args.delay_budgets,
                                      .router_priority = &args.router_priority});
    for (CDB_ATOM_ITERM* sink : sinks) {
        if (m_must_reroute.contains(sink))
            router.reroute_connection(sink);
        else
            router.add_connection(sink);
    }
    const auto routed = std::make_shared<const VODAZ::IR_RESULT>(router.route_all_new_connections());
    result.ir_result = routed;
    result.status = status_of(routed->failure);
    if (result.is_ok()) {
        router.commit();
        result.rerouted_iterms.assign(routed->rerouted.begin(), routed->rerouted.end());
    } else if (args.report_no_routes) {
        result.unrouted_iterms.assign(routed->unrouted.begin(), routed->unrouted.end());
    }
}
