#include "platform/engines/editor/vcm.h"

#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/engines/editor/vcm_pending_work.h"
#include "platform/engines/placer/placer.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

using KIND = VCM_CHANGE::KIND;
using STATUS = VCM_IMPLEMENT_STATUS;

namespace {

CDB_CHIP_DB_ENTRY& current_chip()
{
    CDB_CHIP_DB_ENTRY* chip_entry = CDB_CHIP_DB_ENTRY::get();
    MSG_ASSERT(chip_entry);
    return *chip_entry;
}

/// The terminal of `netlist` on which the signal of `source` arrives; null if it does not get there.
CDB_ATOM_OTERM* find_signal_in(CDB_ATOM_OTERM* source, const CDB_ATOM_NETLIST* netlist)
{
    if (source->get_my_node()->get_parent_netlist() == netlist)
        return source;
    for (const CDB_ATOM_ITERM* iterm : source->fanout(CDB_TRAVERSE::LOCAL)) {
        CDB_ATOM_OTERM* beyond = cdb_hier_get_equivalent_oterm(iterm);
        if (CDB_ATOM_OTERM* found = beyond ? find_signal_in(beyond, netlist) : nullptr)
            return found;
    }
    return nullptr;
}

bool is_unplaced(const CDB_ATOM_NODE* atom)
{
    return atom && atom->needs_site() && !atom->is_placed() && !atom->is_route_register();
}

/// A signal that is on no clock network yet may still be routed anywhere.
bool global_inputs_reach(const LCHIP_HIPI_MANAGER& clocks, const CDB_ATOM_NODE* atom, XY tile)
{
    return std::ranges::all_of(atom->iterms(), [&](const CDB_ATOM_ITERM* iterm) {
        const CDB_ATOM_OTERM* source = iterm->is_global() ? iterm->get_source() : nullptr;
        const std::vector<BBOX> regions = source ? clocks.get_routed_clock_region(source) : std::vector<BBOX>{};
        return regions.empty() || std::ranges::any_of(regions, [&](const BBOX& box) { return box.contains(tile); });
    });
}

/// Sites of the fabric register's own route come first, since they need no new wire.
VCM_FIND_LOC_RESULT find_fabric_site(const CDB_CHIP_DB_ENTRY& chip, CDB_ATOM_NODE* atom, XY tile)
{
    const DEV_DEVICE& device = chip.get_device();
    const CDB_RE_ROUTING& routing = chip.get_routing();
    if (!chip.get_constraints().allows(atom->get_id(), tile))
        return {GID::NONE, VCM_FIND_LOC_STATUS::CONSTRAINT_CONFLICT};

    std::vector<GID> candidates;
    if (CDB_ATOM_ITERM* data = atom->get_input_term_by_type(INPUT_PORT::D)) {
        const std::vector<CDB_ATOM_ITERM*> sinks = vcm_sinks_behind(data);
        if (const RECORD_ID leaf = sinks.empty() ? RECORD_ID::NONE : routing.find(sinks.front());
            leaf != RECORD_ID::NONE)
            for (RECORD_ID record : routing.path_to(leaf))
                candidates.push_back(routing.get_gid(record));
    }
    for (GID gid : device.get_route_info().gids_at(tile)) {
        if (device.get_route_info().get_element(gid).get_length() > 0 && !routing.is_used(gid))
            candidates.push_back(gid);
    }

    VCM_FIND_LOC_RESULT result;
    for (GID gid : candidates) {
        const bool is_free = chip.get_place_db().is_free(gid) || gid == atom->get_location_index();
        if (!device.is_hipi_gid(gid) || device.get_xy(gid) != tile || !is_free)
            continue;
        if (place_check_move(atom, gid) == BLOCK_FAULT::NONE)
            return {gid, VCM_FIND_LOC_STATUS::SUCCESS};
        result.status = VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL;
    }
    return result;
}

} // namespace

VCM::VCM(VCM_STATE state)
    : m_chip(current_chip()),
      m_state(state),
      m_changes(std::make_unique<VCM_CHANGE_LOG>(m_chip, state >= VCM_STATE::PLACED, state == VCM_STATE::ROUTED)),
      m_undo_base(get_checkpoint_id())
{
}

VCM::~VCM() = default;

void VCM::connect(const VCM_CONNECTION& connection)
{
    const CDB_ATOM_NETLIST& top = *m_chip.get_atom_netlist();
    CDB_ATOM_NODE* driver = top.get_atom_by_id(connection.source.atom);
    CDB_ATOM_NODE* sink = top.get_atom_by_id(connection.destination.atom);
    MSG_ASSERT(driver && sink && connection.source.is_output && !connection.destination.is_output);

    CDB_ATOM_OTERM* oterm = driver->create_output_term(connection.source.get_output_port(), connection.source.index);
    CDB_ATOM_ITERM* iterm =
        sink->create_input_term(connection.destination.get_input_port(), connection.destination.index);
    CDB_ATOM_OTERM* local_source = find_signal_in(oterm, sink->get_parent_netlist());
    MSG_ASSERT(local_source);

    if (iterm->get_source(CDB_TRAVERSE::LOCAL) != local_source)
        iterm->connect_to(local_source);
    iterm->set_invert(connection.invert);
    if (connection.global == iterm->is_global())
        return;
    // The clock network and general wires are different routes to the same pin.
    iterm->set_global(connection.global ? GLOBAL_TYPE::GLOBAL_CLOCK : GLOBAL_TYPE::NOT_GLOBAL);
    const CDB_RE_ROUTING& routing = m_chip.get_routing();
    if (const RECORD_ID leaf = routing.find(iterm); leaf != RECORD_ID::NONE) {
        const bool is_on_clock_network = std::ranges::any_of(routing.path_to(leaf), [&](RECORD_ID record) {
            return routing.is_element(record) && routing.get_dygr_route_info().get_dev_element_from_gid(
                                                     routing.get_gid(record)) == DEVICE_ELEMENT::SPINE_TAP;
        });
        if (is_on_clock_network != connection.global)
            reroute(iterm);
    }
}

VCM_CONNECTION VCM::disconnect(CDB_ATOM_ITERM* iterm, bool remove_routing)
{
    VCM_CONNECTION removed{{}, iterm, iterm->is_inverted(), iterm->is_global()};
    if (const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL))
        removed.source = source;
    if (remove_routing) {
        const VCM_CHANGE_LOG::OWN_ROUTING own_routing(*m_changes);
        CDB_RE_ROUTING_MODIFIER modifier(m_chip.get_routing(), "vcm_disconnect");
        // The way onto a global network stays until `implement`: the next edit may well hang another sink on it.
        for (const CDB_ATOM_ITERM* sink : vcm_sinks_behind(iterm)) {
            if (!sink->is_global())
                vcm_erase_branch(modifier, sink);
        }
    }
    iterm->disconnect_from_source();
    return removed;
}

void VCM::reroute(CDB_ATOM_ITERM* iterm)
{
    m_changes->note({KIND::REROUTE, nullptr, iterm});
}

void VCM::move_port_map_and_routing(const CDB_ATOM_LOGICAL_PORT& from, const CDB_ATOM_LOGICAL_PORT& to)
{
    MSG_ASSERT(from.is_output == to.is_output);
    CDB_RE_ROUTING& routing = m_chip.get_routing();
    if (routing.find(from) == RECORD_ID::NONE || routing.find(to) != RECORD_ID::NONE)
        return;
    CDB_RE_ROUTING_MODIFIER(routing, "vcm_move_routing").set_port(routing.find(from), to);
    m_changes->note({KIND::CHECK_ROUTE, nullptr, from});
    m_changes->note({KIND::CHECK_ROUTE, nullptr, to});
}

CDB_ATOM_NODE* VCM::create_atom(ATOM_TYPE type, OUTPUT_PORT output, HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist,
                                ATOM_MODE mode)
{
    CDB_ATOM_NODE* atom = netlist->create_node(type, name);
    atom->create_output_term(output);
    if (atom->is_ff())
        atom->set_mode(mode);
    return atom;
}

CDB_ATOM_NODE* VCM::create_atom(ATOM_TYPE type, OUTPUT_PORT output, const CDB_ATOM_NODE* reference,
                                std::string_view suffix, ATOM_MODE mode)
{
    HDB_INSTANCE_NAME* name = reference->get_instance_name()->create_sibling_name("~" + std::string(suffix));
    return create_atom(type, output, name, reference->get_parent_netlist(), mode);
}

CDB_ATOM_NODE* VCM::duplicate_atom(const CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name, ATOM_MODE mode)
{
    CDB_ATOM_NODE* copy = cdb_duplicate_atom(atom, name);
    if (!copy->is_ff())
        return copy;
    copy->set_mode(mode);
    for (CDB_ATOM_ITERM* iterm : copy->iterms()) {
        if (copy->is_route_register() && !iterm->is_used_as(INPUT_PORT::CLK) && !iterm->is_used_as(INPUT_PORT::D))
            iterm->disconnect_from_source();
    }
    return copy;
}

void VCM::insert_atom(CDB_ATOM_NODE* atom)
{
    atom->get_parent_netlist()->add_node(atom);
    m_changes->note({KIND::ADDED, atom});
}

void VCM::delete_atom(CDB_ATOM_NODE* atom)
{
    if (atom->is_live())
        atom->get_parent_netlist()->remove_node(atom);
    else
        m_changes->note({KIND::REMOVED, atom, {}, atom->get_location_index()});
}

void VCM::set_atom_parameter(CDB_ATOM_NODE* atom, ATOM_PARAMETER parameter, int64_t value)
{
    if (parameter != ATOM_PARAMETER::TAINT_ID)
        atom->set_parameter(parameter, value);
    m_changes->note({KIND::CONFIGURED, atom});
}

bool VCM::set_location(CDB_ATOM_NODE* atom, GID site)
{
    if (!atom->is_modifiable() || !atom->needs_site())
        return false;
    if (site == atom->get_location_index())
        return true;
    if (site != GID::NONE && !(place_site_suits(atom, site) && m_chip.get_place_db().is_free(site)))
        return false;

    if (atom->is_placed() && !atom->is_route_register()) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (!iterm->is_global())
                reroute(iterm);
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            for (CDB_ATOM_ITERM* iterm : oterm->fanout())
                reroute(iterm);
        }
    }
    atom->set_location_index(site);
    return true;
}

VCM_FIND_LOC_RESULT VCM::find_location_at_xy(CDB_ATOM_NODE* atom, XY tile) const
{
    if (atom->is_route_register())
        return find_fabric_site(m_chip, atom, tile);
    const PLACE_SITE_SEARCH found = place_find_site(atom, tile);
    if (found.site != GID::NONE && !global_inputs_reach(get_hipi_legality(), atom, tile))
        return {GID::NONE, VCM_FIND_LOC_STATUS::CLOCK_ILLEGAL};
    return {found.site, found.status,
            found.status == VCM_FIND_LOC_STATUS::IMPLEMENT ? STATUS::LAB_ILLEGAL : STATUS::OK};
}

STATUS VCM::check_placement_legality(GID site, VCM_PLACEMENT_LEGALITY_MODE mode) const
{
    if (!m_chip.get_device().get_xy(site))
        return STATUS::INCOMPLETE_PLACEMENT;
    const STATUS status = vcm_check_site(site);
    if (status != STATUS::OK || mode != VCM_PLACEMENT_LEGALITY_MODE::PLACER)
        return status;
    // An edit may put an atom where the placer would not: outside its region or its assigned location.
    const PLACE_CONSTRAINTS& constraints = m_chip.get_constraints();
    const auto is_allowed = [&](const CDB_ATOM_NODE* atom) {
        return constraints.allows(atom->get_id(), atom->get_location_index());
    };
    std::vector<const CDB_ATOM_NODE*> atoms;
    if (is_routing_gid(site)) {
        if (const CDB_ATOM_NODE* fabric_register = PLACE_DB::get()->get_atom(site))
            atoms.push_back(fabric_register);
    } else {
        for (const PLACED_ATOM& placed : place_occupants(m_chip.get_device().get_place_info().get_top_level_gid(site)))
            atoms.push_back(placed.atom);
    }
    const bool is_allowed_everywhere = std::ranges::all_of(atoms, is_allowed);
    return is_allowed_everywhere ? STATUS::OK : STATUS::LAB_ILLEGAL;
}

VCM_RESULT VCM::place_all()
{
    return place_and_implement(m_chip.get_atom_netlist()->nodes());
}

VCM_RESULT VCM::place_nodes(std::span<const ATOM_ID> atoms)
{
    std::vector<CDB_ATOM_NODE*> nodes;
    for (ATOM_ID id : atoms)
        nodes.push_back(m_chip.get_atom_netlist()->get_atom_by_id(id));
    return place_and_implement(nodes);
}

VCM_RESULT VCM::place_and_implement(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    std::vector<CDB_ATOM_NODE*> unplaced;
    std::ranges::copy_if(atoms, std::back_inserter(unplaced), is_unplaced);

    CHECKPOINT_GUARD rollback(*this);
    VCM_RESULT result;
    if (!place_near(unplaced).empty())
        result.status = STATUS::INCOMPLETE_PLACEMENT;
    // While other atoms are still to be placed, these keep their sites and wait for them.
    else if (VCM_PENDING_WORK(m_chip, m_changes->get_pending()).get_unplaced_atoms(false).empty())
        result = implement();
    if (result.is_ok())
        rollback.dismiss();
    return result;
}

VCM_RESULT VCM::implement(const VCM_IMPLEMENT_ARGS* given_args)
{
    static const VCM_IMPLEMENT_ARGS default_args;
    const VCM_IMPLEMENT_ARGS& args = given_args ? *given_args : default_args;

    CHECKPOINT_GUARD rollback(*this);
    const VCM_CHANGE_LOG::OWN_ROUTING own_routing(*m_changes);
    if (args.do_placement && m_state >= VCM_STATE::PLACED)
        place_near(VCM_PENDING_WORK(m_chip, m_changes->get_pending()).get_unplaced_atoms(false));

    VCM_PENDING_WORK work(m_chip, m_changes->get_pending());
    VCM_RESULT result;
    result.sta_mode = m_sta_mode;
    if (m_state >= VCM_STATE::PLACED)
        result.status = check_before_routing(work, args);
    if (m_state == VCM_STATE::ROUTED && result.is_ok())
        work.route(args, result);
    if (!result.is_ok())
        return result;

    result.created_atoms = work.get_created_atoms();
    m_changes->mark_implemented();
    rollback.dismiss();
    return result;
}

STATUS VCM::check_before_routing(const VCM_PENDING_WORK& work, const VCM_IMPLEMENT_ARGS& args) const
{
    if (const STATUS status = work.check_edits(); status != STATUS::OK)
        return status;
    if (!work.get_unplaced_atoms(false).empty())
        return STATUS::INCOMPLETE_PLACEMENT;
    if (args.check_fully_placed && std::ranges::any_of(m_chip.get_atom_netlist()->nodes(), is_unplaced))
        return STATUS::INCOMPLETE_PLACEMENT;
    return work.check_placement();
}

VCM_RESTORE_RESULT VCM::restore_checkpoint(CHECKPOINT_ID checkpoint)
{
    return m_changes->restore(checkpoint);
}

VCM_MODIFIED_ATOMS VCM::get_modified_atoms() const
{
    return m_changes->get_modified_atoms();
}

std::vector<CDB_ATOM_NODE*> VCM::get_pending_atoms() const
{
    std::vector<CDB_ATOM_NODE*> atoms;
    std::set<ATOM_ID> seen;
    for (const VCM_CHANGE& change : m_changes->get_pending()) {
        if (change.atom && change.atom->is_live() && seen.insert(change.atom->get_id()).second)
            atoms.push_back(change.atom);
    }
    return atoms;
}

bool VCM::is_timing_dont_touch(const CDB_ATOM_NODE* atom) const
{
    return atom->is_timing_dont_touch();
}
