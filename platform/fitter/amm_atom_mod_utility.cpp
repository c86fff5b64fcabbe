#include "platform/fitter/amm_atom_mod_utility.h"

#include "platform/core/internal_error.h"
#include "platform/fitter/fitcc_rdb_table.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

constexpr std::string_view MODIFIER_NAME = "atom_modification";

CDB_RE_ROUTING* routing_to_mend(const CDB_ATOM_NODE* atom)
{
    CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    const bool is_routed = chip && chip->has_routing_information() && atom->get_parent_netlist()->is_in_design();
    return is_routed ? &chip->get_routing() : nullptr;
}

// The real sinks whose connections run over an input: itself, or those behind a boundary or a route register.
std::vector<CDB_ATOM_ITERM*> sinks_behind(CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    const CDB_ATOM_OTERM* onward = nullptr;
    if (atom->is_hierarchy_boundary())
        onward = cdb_hier_get_equivalent_oterm(iterm);
    else if (atom->is_route_register() && iterm->is_used_as(INPUT_PORT::D))
        onward = atom->get_single_oterm();
    else
        return {iterm};
    return onward ? route_sinks_of(onward) : std::vector<CDB_ATOM_ITERM*>{};
}

// Erases the branches that, after an edit of `iterm`, hang in the tree of something that no longer drives them.
void erase_stale_branches(CDB_ATOM_ITERM* iterm)
{
    CDB_RE_ROUTING* routing = routing_to_mend(iterm->get_my_node());
    if (!routing)
        return;
    CDB_RE_ROUTING_MODIFIER modifier(*routing, MODIFIER_NAME);
    for (const CDB_ATOM_ITERM* sink : sinks_behind(iterm)) {
        const RECORD_ID leaf = routing->find(sink);
        if (leaf == RECORD_ID::NONE)
            continue;
        const CDB_ATOM_OTERM* driver = route_driver_of(sink);
        if (!driver || routing->get_oterm(routing->get_root(leaf)) != driver)
            modifier.erase_leaf(leaf);
    }
}

bool takes_the_signals_of(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    return std::all_of(other->iterms().begin(), other->iterms().end(), [atom](const CDB_ATOM_ITERM* theirs) {
        if (!theirs->is_connected())
            return true;
        const CDB_ATOM_ITERM* own = atom->get_input_term_by_type(theirs->get_port_type(), theirs->get_literal_index());
        return own && own->get_signal() == theirs->get_signal();
    });
}

bool has_the_parameters_of(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other)
{
    return std::all_of(other->parameters().begin(), other->parameters().end(), [atom](const auto& parameter) {
        return parameter.first == ATOM_PARAMETER::TAINT_ID || atom->get_parameter(parameter.first) == parameter.second;
    });
}

bool are_equivalent(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    // Other kinds keep part of their function outside their parameters, such as the contents of a memory.
    const bool is_plain_cell = a->is_ff() || a->is_lcell();
    return is_plain_cell && a->get_type() == b->get_type() && a->get_bits() == b->get_bits() &&
           has_the_parameters_of(a, b) && has_the_parameters_of(b, a) && takes_the_signals_of(a, b) &&
           takes_the_signals_of(b, a);
}

} // namespace

AMM_ATOM_MOD_UTILITY::AMM_ATOM_MOD_UTILITY(ATOM_MOD_ALGORITHM algorithm, FITCC_RDB_TABLE* table)
    : m_algorithm(algorithm), m_table(table)
{
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY::create_atom(ATOM_TYPE type, HDB_INSTANCE_NAME* name, CDB_ATOM_NETLIST* netlist)
{
    CDB_ATOM_NODE* atom = netlist->create_node(type == ATOM_TYPE::LCELL_PRIMITIVE ? ATOM_TYPE::LCELL_COMB : type, name);
    if (atom->is_lcell())
        atom->create_output_term(OUTPUT_PORT::COMBOUT);
    else if (atom->is_ff())
        atom->create_output_term(OUTPUT_PORT::Q);
    report(NETLIST_MOD_ACTION::CREATED, atom);
    return atom;
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY::create_atom(ATOM_TYPE type, const CDB_ATOM_NODE* reference,
                                                 std::string_view suffix)
{
    return create_atom(type, reference->get_instance_name()->create_sibling_name(suffix),
                       reference->get_parent_netlist());
}

CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY::duplicate_atom(CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name)
{
    if (!atom->is_modifiable() || !atom->needs_site())
        return nullptr;

    CDB_ATOM_NODE* copy = cdb_duplicate_atom(atom, name);
    copy->set_eplace_location(atom->get_eplace_location());

    report(NETLIST_MOD_ACTION::DUPLICATED, atom, copy);
    return copy;
}

void AMM_ATOM_MOD_UTILITY::delete_atom(CDB_ATOM_NODE* atom)
{
    if (!atom->is_live())
        return;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        for (CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL))
            disconnect_iterm(sink);
    if (CDB_RE_ROUTING* routing = routing_to_mend(atom))
        CDB_RE_ROUTING_MODIFIER(*routing, MODIFIER_NAME).erase_atom_routing(atom);
    atom->get_parent_netlist()->remove_node(atom);
    report(NETLIST_MOD_ACTION::DELETED, atom);
}

bool AMM_ATOM_MOD_UTILITY::merge_atoms(CDB_ATOM_NODE* absorbed, CDB_ATOM_NODE* survivor)
{
    if (absorbed == survivor || absorbed->get_parent_netlist() != survivor->get_parent_netlist() ||
        !absorbed->is_modifiable() || !are_equivalent(absorbed, survivor))
        return false;

    for (CDB_ATOM_OTERM* oterm : absorbed->oterms())
        move_fanouts(oterm, survivor->create_output_term(oterm->get_port_type(), oterm->get_literal_index()));
    AMM_ATOM_MOD_UTILITY(m_algorithm).delete_atom(absorbed);
    report(NETLIST_MOD_ACTION::MERGED, absorbed, survivor);
    return true;
}

void AMM_ATOM_MOD_UTILITY::reconnect_iterm(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source)
{
    MSG_ASSERT(source->get_my_node()->get_parent_netlist() == iterm->get_my_node()->get_parent_netlist());
    iterm->connect_to(source);
    erase_stale_branches(iterm);
}

CDB_ATOM_ITERM* AMM_ATOM_MOD_UTILITY::connect(CDB_ATOM_OTERM* source, CDB_ATOM_NODE* atom, INPUT_PORT port, int index)
{
    CDB_ATOM_ITERM* iterm = atom->create_input_term(port, index);
    reconnect_iterm(iterm, source);
    return iterm;
}

void AMM_ATOM_MOD_UTILITY::connect(const AMM_CONNECTION& connection)
{
    reconnect_iterm(connection.iterm, connection.oterm);
    connection.iterm->set_invert(connection.inverted);
    connection.iterm->set_global(connection.global);
}

AMM_CONNECTION AMM_ATOM_MOD_UTILITY::disconnect_iterm(CDB_ATOM_ITERM* iterm, CONNECT_STATE state)
{
    const AMM_CONNECTION removed{iterm->get_source(CDB_TRAVERSE::LOCAL), iterm, iterm->is_inverted(),
                                 iterm->get_global()};
    iterm->disconnect_from_source(state);
    erase_stale_branches(iterm);
    return removed;
}

void AMM_ATOM_MOD_UTILITY::copy_connection(const CDB_ATOM_ITERM* from, CDB_ATOM_NODE* atom, INPUT_PORT port, int index)
{
    if (from && from->is_connected()) {
        CDB_ATOM_ITERM* iterm = atom->create_input_term(port, index);
        iterm->copy_connection_from(*from);
        erase_stale_branches(iterm);
    } else if (CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index)) {
        disconnect_iterm(iterm);
    }
}

void AMM_ATOM_MOD_UTILITY::transfer_connection(CDB_ATOM_ITERM* from, CDB_ATOM_NODE* atom, INPUT_PORT port, int index)
{
    if (from && from == atom->get_input_term_by_type(port, index))
        return;
    copy_connection(from, atom, port, index);
    if (from)
        disconnect_iterm(from);
}

void AMM_ATOM_MOD_UTILITY::move_fanouts(CDB_ATOM_OTERM* from, CDB_ATOM_OTERM* to)
{
    if (!from)
        return;
    for (CDB_ATOM_ITERM* sink : from->fanout(CDB_TRAVERSE::LOCAL))
        reconnect_iterm(sink, to);
}

void AMM_ATOM_MOD_UTILITY::report(NETLIST_MOD_ACTION action, const CDB_ATOM_NODE* atom,
                                  const CDB_ATOM_NODE* destination)
{
    if (!m_table || !m_is_reporting)
        return;
    FITCC_RDB_NETLIST_MOD row(atom, action);
    if (destination)
        row.set_dest_node(destination);
    m_table->add_netlist_modification(std::move(row));
}
