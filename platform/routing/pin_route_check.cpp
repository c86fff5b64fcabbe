#include "platform/routing/pin_route_check.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_terminals.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/placement/port_map.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

bool has_route(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm)
{
    const RECORD_ID sink = routing.find(CDB_ATOM_LOGICAL_PORT(iterm));
    return sink != RECORD_ID::NONE && routing.is_element(routing.get_parent(sink));
}

/// Adds the terminal to the result if it has a pin and no route to it. Answers whether it has a route.
bool check_terminal(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* iterm, PIN_ROUTE_CHECK::RESULT& result)
{
    ++result.visited;
    if (!iterm->get_source() || U2B2_PORT_MAP_DB::get_pin(iterm) == GID::NONE)
        return false;
    if (has_route(routing, iterm))
        return true;
    result.unrouted.push_back(iterm);
    result.passed &= CUT_ATOM_UTIL::must_be_in_periphery(iterm->get_my_node());
    return false;
}

/// The atoms on the sub-locations of the block that holds the location, all of them where an illegal placement has put
/// several on one: the pins of a terminal in a block depend on the atoms of its block.
std::vector<CDB_ATOM_NODE*> atoms_of_block(GID location)
{
    const DYGR_PLACE_BLOCK* site = PLACE_DB::get()->get_device().get_place_info().get_block(location);
    return site && !site->is_top_level() ? PLACE_DB::get()->get_atoms_in_bcm(site->parent)
                                         : std::vector<CDB_ATOM_NODE*>();
}

} // namespace

PIN_ROUTE_CHECK& PIN_ROUTE_CHECK::get()
{
    static auto* const check = new PIN_ROUTE_CHECK;
    return *check;
}

PIN_ROUTE_CHECK::RESULT PIN_ROUTE_CHECK::check_everything(const CDB_CHIP_DB_ENTRY& chip)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    RESULT result;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            check_terminal(routing, iterm, result);
    return result;
}

PIN_ROUTE_CHECK::RESULT PIN_ROUTE_CHECK::check(const CDB_CHIP_DB_ENTRY& chip)
{
    RESULT result = can_follow(chip) ? check_what_changed(chip) : check_everything_and_index(chip);
    m_changed_atoms.clear();
    m_left_locations.clear();
    m_changed_trees.clear();
    if (result.passed)
        m_basis = basis_of(chip);
    else
        forget();
    return result;
}

PIN_ROUTE_CHECK::BASIS PIN_ROUTE_CHECK::basis_of(const CDB_CHIP_DB_ENTRY& chip)
{
    const PLACE_DB* placement = PLACE_DB::get();
    return {&chip, placement, placement ? &placement->get_device() : nullptr};
}

bool PIN_ROUTE_CHECK::can_follow(const CDB_CHIP_DB_ENTRY& chip) const
{
    const BASIS now = basis_of(chip);
    return m_basis.chip && !m_is_untrackable && now.chip == m_basis.chip && now.placement == m_basis.placement &&
           now.device == m_basis.device && now.placement && !U2B2_PORT_MAP_DB::has_given_pins();
}

void PIN_ROUTE_CHECK::forget()
{
    m_basis = {};
    m_is_untrackable = false;
    m_sinks_of_tree.clear();
}

PIN_ROUTE_CHECK::RESULT PIN_ROUTE_CHECK::check_everything_and_index(const CDB_CHIP_DB_ENTRY& chip)
{
    forget();
    RESULT result = check_everything(chip);
    if (!result.passed || !PLACE_DB::get())
        return result;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        m_is_untrackable |= atom->is_box() || atom->is(ATOM_TYPE::BOUNDARY_PORT);
    const CDB_RE_ROUTING& routing = chip.get_routing();
    for (const RECORD_ID root : routing.roots()) {
        if (routing.is_port(root)) {
            index_tree(chip, routing.get_port(root));
            continue;
        }
        for (const RECORD_ID record : routing.subtree(root))
            m_is_untrackable |= routing.is_sink(record);
    }
    return result;
}

void PIN_ROUTE_CHECK::index_tree(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_LOGICAL_PORT& root)
{
    const CDB_RE_ROUTING& routing = chip.get_routing();
    std::vector<CDB_ATOM_LOGICAL_PORT>& sinks = m_sinks_of_tree[root];
    sinks.clear();
    const RECORD_ID top = routing.find(root);
    if (top == RECORD_ID::NONE || routing.get_parent(top) != RECORD_ID::NONE)
        return;
    for (const RECORD_ID record : routing.subtree(top))
        if (routing.is_sink(record))
            sinks.push_back(routing.get_port(record));
}

PIN_ROUTE_CHECK::RESULT PIN_ROUTE_CHECK::check_what_changed(const CDB_CHIP_DB_ENTRY& chip)
{
    const CDB_ATOM_NETLIST& netlist = *chip.get_atom_netlist();
    const CDB_RE_ROUTING& routing = chip.get_routing();
    std::unordered_set<const CDB_ATOM_ITERM*> terminals;
    const auto add_atom = [&](const CDB_ATOM_NODE* atom) {
        terminals.insert(atom->iterms().begin(), atom->iterms().end());
    };
    const auto add_sink = [&](const CDB_ATOM_LOGICAL_PORT& port) {
        const CDB_ATOM_NODE* atom = netlist.get_atom_by_id(port.atom);
        if (const CDB_ATOM_ITERM* iterm =
                atom ? atom->get_input_term_by_type(port.get_input_port(), port.index) : nullptr)
            terminals.insert(iterm);
    };

    for (const ATOM_ID id : m_changed_atoms) {
        const CDB_ATOM_NODE* atom = netlist.get_atom_by_id(id);
        if (!atom)
            continue;
        add_atom(atom);
        for (const CDB_ATOM_NODE* neighbour : atoms_of_block(atom->get_location_index()))
            add_atom(neighbour);
    }
    for (const GID location : m_left_locations)
        for (const CDB_ATOM_NODE* neighbour : atoms_of_block(location))
            add_atom(neighbour);
    for (const CDB_ATOM_LOGICAL_PORT& root : m_changed_trees) {
        if (const auto known = m_sinks_of_tree.find(root); known != m_sinks_of_tree.end())
            for (const CDB_ATOM_LOGICAL_PORT& sink : known->second)
                add_sink(sink);
        // A sink that came into the tree was unrouted, or in a tree that changed too.
        index_tree(chip, root);
    }

    RESULT result;
    for (const CDB_ATOM_ITERM* iterm : terminals) {
        // A sink in a tree whose root is no port would change without a word.
        if (check_terminal(routing, iterm, result))
            m_is_untrackable |= !routing.is_port(routing.get_root(routing.find(CDB_ATOM_LOGICAL_PORT(iterm))));
    }
    std::ranges::sort(result.unrouted, {}, [](const CDB_ATOM_ITERM* iterm) { return CDB_ATOM_LOGICAL_PORT(iterm); });
    return result;
}

void PIN_ROUTE_CHECK::note_atom(const CDB_ATOM_NODE& atom)
{
    if (!m_basis.chip)
        return;
    m_is_untrackable |= atom.is_box() || atom.is(ATOM_TYPE::BOUNDARY_PORT);
    m_changed_atoms.insert(atom.get_id());
}

void PIN_ROUTE_CHECK::on_atom_added(CDB_ATOM_NODE& atom)
{
    note_atom(atom);
}

void PIN_ROUTE_CHECK::on_atom_removed(CDB_ATOM_NODE& atom)
{
    note_atom(atom);
    if (m_basis.chip && atom.is_placed())
        m_left_locations.insert(atom.get_location_index());
}

void PIN_ROUTE_CHECK::on_atom_changed(CDB_ATOM_NODE& atom)
{
    note_atom(atom);
}

void PIN_ROUTE_CHECK::on_atom_moved(CDB_ATOM_NODE& atom, GID old_location)
{
    note_atom(atom);
    if (m_basis.chip && old_location != GID::NONE)
        m_left_locations.insert(old_location);
}

void PIN_ROUTE_CHECK::on_connection_changed(CDB_ATOM_ITERM& iterm, CDB_ATOM_OTERM*)
{
    note_atom(*iterm.get_my_node());
}

void PIN_ROUTE_CHECK::on_routing_changed(const CDB_ATOM_LOGICAL_PORT& root)
{
    if (m_basis.chip)
        m_changed_trees.insert(root);
}

void PIN_ROUTE_CHECK::on_design_replaced()
{
    forget();
    m_changed_atoms.clear();
    m_left_locations.clear();
    m_changed_trees.clear();
}
