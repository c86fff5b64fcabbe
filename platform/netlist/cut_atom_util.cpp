#include "platform/netlist/cut_atom_util.h"

#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/netlist/cdb_atom_definition.h"

#include <unordered_set>

namespace {

bool has_role(const CDB_ATOM_ITERM* iterm, CDB_PORT_ROLE role)
{
    const CDB_INPUT_DEFINITION* port = iterm->get_definition();
    return port && port->role == role;
}

/// Missing, unconnected, or tied to the level at which it does nothing.
bool is_idle(const CDB_ATOM_ITERM* iterm)
{
    return !iterm || iterm->get_signal() == CDB_SIGNAL{.constant = CUT_ATOM_UTIL::floats_high(iterm)};
}

bool check_unique(const std::vector<const HDB_INSTANCE_NAME*>& names, std::string_view bearers)
{
    std::unordered_set<const HDB_INSTANCE_NAME*> seen;
    for (const HDB_INSTANCE_NAME* name : names)
        if (!seen.insert(name).second)
            msg_error("Two {} are named \"{}\"", bearers, name->get_short_hpath());
    return seen.size() == names.size();
}

} // namespace

bool CUT_ATOM_UTIL::must_be_in_periphery(const CDB_ATOM_NODE* atom)
{
    return CDB_ATOM_DEFINITION::of(atom->get_type()).is_periphery;
}

bool CUT_ATOM_UTIL::is_iterm_clock(const CDB_ATOM_ITERM* iterm)
{
    return has_role(iterm, CDB_PORT_ROLE::CLOCK);
}

bool CUT_ATOM_UTIL::is_iterm_async_clear(const CDB_ATOM_ITERM* iterm)
{
    return has_role(iterm, CDB_PORT_ROLE::ASYNC_CLEAR);
}

bool CUT_ATOM_UTIL::floats_high(const CDB_ATOM_ITERM* iterm)
{
    const CDB_INPUT_DEFINITION* port = iterm->get_definition();
    return port && port->floats_high;
}

bool CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(const CDB_ATOM_NODE* atom)
{
    return atom->is_ff() && atom->get_parameter(ATOM_PARAMETER::POWERS_UP_HIGH) == 0 &&
           is_idle(atom->get_input_term_by_type(INPUT_PORT::ENA)) &&
           is_idle(atom->get_input_term_by_type(INPUT_PORT::SCLR)) &&
           is_idle(atom->get_input_term_by_type(INPUT_PORT::CLRN));
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer(const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_OTERM* source = pad->get_source_of(INPUT_PORT::PADIN);
    return source && source->get_my_node()->is_io_obuf() ? source->get_my_node() : nullptr;
}

bool CUT_UTIL::check_duplicate_atom_names(const CDB_ATOM_NETLIST* top)
{
    std::vector<const HDB_INSTANCE_NAME*> names;
    for (const CDB_ATOM_NODE* atom : top->nodes())
        if (atom->needs_site())
            names.push_back(atom->get_instance_name());
    return check_unique(names, "atoms");
}

bool CUT_UTIL::check_duplicate_oterm_names(const CDB_ATOM_NETLIST* top)
{
    std::vector<const HDB_INSTANCE_NAME*> names;
    for (const CDB_ATOM_NODE* atom : top->nodes())
        if (atom->needs_site())
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                names.push_back(oterm->get_instance_name());
    return check_unique(names, "output terminals");
}

CDB_ATOM_NODE* cdb_duplicate_atom(const CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* name)
{
    MSG_ASSERT(atom->needs_site());
    if (!name) {
        const HDB_INSTANCE_NAME* original = atom->get_instance_name();
        name = original->create_sibling_name("~DUPLICATE");
    }

    CDB_ATOM_NODE* copy = atom->get_parent_netlist()->create_node(atom->get_type(), name);
    for (const auto& [parameter, value] : atom->parameters())
        copy->set_parameter(parameter, value);
    for (const ATOM_BIT bit : enum_values<ATOM_BIT>())
        copy->set_bit(bit, atom->test_bit(bit));
    for (const auto& [key, value] : atom->metadata())
        copy->set_metadata(key, value);
    copy->set_eplace_location(atom->get_eplace_location());

    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        copy->create_output_term(oterm->get_port_type(), oterm->get_literal_index());
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        copy->create_input_term(iterm->get_port_type(), iterm->get_literal_index())->copy_connection_from(*iterm);
    return copy;
}

CDB_ATOM_ITERM* cdb_hier_get_first_iterm(CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* driver = iterm->get_source();
    while (driver && iterm->get_source(CDB_TRAVERSE::LOCAL) != driver)
        iterm = cdb_hier_get_equivalent_iterm(iterm->get_source(CDB_TRAVERSE::LOCAL));
    return iterm;
}
