#include "platform/fitter/fitcc_design.h"
#include "platform/core/files.h"

#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/packing/fsac_chain_loc_propagate_op.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/netlist_cookie.h"
#include "platform/project/location_assignments.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>

namespace {

AMM_ATOM_MOD_UTILITY general_utility()
{
    return AMM_ATOM_MOD_UTILITY(ATOM_MOD_ALGORITHM::GENERAL);
}

std::string box_text(const BBOX& box)
{
    return fmt::format("({}, {})-({}, {})", box.x_min, box.y_min, box.x_max, box.y_max);
}

} // namespace

CDB_ATOM_NETLIST& FITCC_DESIGN::netlist() const
{
    return *m_chip.get_atom_netlist();
}

uint64_t FITCC_DESIGN::get_cookie() const
{
    return cdb_netlist_cookie_number(netlist());
}

CDB_ATOM_NODE* FITCC_DESIGN::get_cdb_atom_node(ATOM_ID id) const
{
    return netlist().get_atom_by_id(id);
}

void FITCC_DESIGN::insert_atom(CDB_ATOM_NODE* atom)
{
    atom->get_parent_netlist()->add_node(atom);
}

void FITCC_DESIGN::delete_atom(CDB_ATOM_NODE* atom)
{
    general_utility().delete_atom(atom);
}

void FITCC_DESIGN::insert_fanout(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm)
{
    general_utility().reconnect_iterm(iterm, oterm);
}

void FITCC_DESIGN::break_connection_between_iterm_and_oterm(CDB_ATOM_ITERM* iterm)
{
    general_utility().disconnect_iterm(iterm);
}

HDB_INSTANCE_NAME* FITCC_DESIGN::create_unique_synthesized_name(const HDB_INSTANCE_NAME* base,
                                                                std::string_view suffix) const
{
    return base->create_sibling_name(suffix);
}

const FMAIN_LOCATION_CONSTRAINT& FITCC_DESIGN::get_atom_location_constraint(ATOM_ID id) const
{
    return m_chip.get_constraints().get(id);
}

FMAIN_LOCATION_CONSTRAINT FITCC_DESIGN::get_pre_or_post_fit_location_constraint(ATOM_ID id) const
{
    FMAIN_LOCATION_CONSTRAINT constraint = get_atom_location_constraint(id);
    const CDB_ATOM_NODE* atom = get_cdb_atom_node(id);
    if (!constraint.has_locked_constraint() && atom && atom->is_placed()) {
        const GID site = atom->get_location_index();
        constraint.locked[CONSTRAINT_SOURCE::USER_LOCATION_SECONDARY] = {BBOX::at(*m_chip.get_device().get_xy(site)),
                                                                         site};
    }
    return constraint;
}

bool FITCC_DESIGN::copy_atom_location_constraints(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to)
{
    FMAIN_LOCATION_CONSTRAINT constraint = get_atom_location_constraint(from->get_id());
    for (auto& [source, locked] : constraint.locked)
        locked.site = GID::NONE;
    m_chip.get_constraints().set(to->get_id(), std::move(constraint));
    return true;
}

void FITCC_DESIGN::clear_atom_constraints(const CDB_ATOM_NODE* atom)
{
    m_chip.get_constraints().clear(atom->get_id());
}

bool FITCC_DESIGN::clear_existing_location_constraints()
{
    m_chip.get_constraints().clear();
    return true;
}

bool FITCC_DESIGN::load_atom_information_which_requires_basic_information_load()
{
    try {
        qhd_apply_location_assignments(m_chip);
        propagate_chain_constraints();
        return true;
    } catch (const USER_ERROR& error) {
        msg_error("{}", error.what());
        return false;
    }
}

bool FITCC_DESIGN::reload_region_constraints()
{
    PLACE_CONSTRAINTS& constraints = m_chip.get_constraints();
    const std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT> before = constraints.all();
    if (!load_atom_information_which_requires_basic_information_load())
        return false;

    std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT> after = constraints.all();
    for (auto& [id, constraint] : after)
        constraint.locked.clear();
    for (const auto& [id, constraint] : before)
        after[id].locked = constraint.locked;
    for (auto& [id, constraint] : after)
        constraints.set(id, std::move(constraint));
    return true;
}

void FITCC_DESIGN::set_chains(std::vector<std::vector<ATOM_ID>> chains)
{
    m_chains = std::move(chains);
    propagate_chain_constraints();
}

void FITCC_DESIGN::propagate_chain_constraints()
{
    for (const std::vector<ATOM_ID>& chain : m_chains)
        fsac_propagate_chain_constraints(m_chip, chain);
}

void FITCC_DESIGN::dump_current_atom_netlist_to_atm_file(const FIO_PATH& path) const
{
    std::ostringstream out;
    for (const CDB_ATOM_NODE* atom : netlist().nodes()) {
        out << fmt::format("{} {} {}", index_of(atom->get_id()), enum_name(atom->get_type()), atom->get_string_hpath());
        for (const auto& [parameter, value] : atom->parameters())
            out << fmt::format(" {}={:#x}", enum_name(parameter), static_cast<uint64_t>(value));
        out << '\n';
    }
    fio_write_file(path, out.view());
}

void FITCC_DESIGN::dump_locations_annotated_on_atoms(const FIO_PATH& path) const
{
    std::ostringstream out;
    for (const CDB_ATOM_NODE* atom : netlist().nodes())
        if (atom->is_placed())
            out << atom->get_string_hpath() << ' ' << m_chip.get_device().get_location_name(atom->get_location_index())
                << '\n';
    fio_write_file(path, out.view());
}

void FITCC_DESIGN::dump_user_location_constraints(const FIO_PATH& path) const
{
    std::ostringstream out;
    const PLACE_CONSTRAINTS& constraints = m_chip.get_constraints();
    for (const auto& [id, constraint] : constraints.all()) {
        const CDB_ATOM_NODE* atom = get_cdb_atom_node(id);
        if (!atom)
            continue;
        out << atom->get_string_hpath();
        for (const auto& [source, locked] : constraint.locked)
            out << ' ' << enum_name(source) << '='
                << (locked.is_specified_exactly() ? m_chip.get_device().get_location_name(locked.site)
                                                  : box_text(locked.box));
        if (constraint.region)
            out << " REGION=" << constraints.get_regions()[*constraint.region].name;
        out << '\n';
    }
    fio_write_file(path, out.view());
}
