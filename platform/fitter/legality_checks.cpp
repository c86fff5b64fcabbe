#include "platform/fitter/legality_checks.h"

#include "platform/core/messages.h"
#include "platform/device/dev_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/block_legality.h"
#include "platform/project/checker/check_design.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

// Posts the first few faults of a check and counts the rest.
class FAULTS {
public:
    void add(const std::string& text)
    {
        if (++m_count <= MAX_POSTED)
            msg_error("{}", text);
    }

    bool none() const
    {
        if (m_count > MAX_POSTED)
            msg_error("... and {} more", m_count - MAX_POSTED);
        return m_count == 0;
    }

private:
    static constexpr int MAX_POSTED = 10;

    int m_count = 0;
};

std::string name_of(const CDB_ATOM_ITERM* iterm)
{
    return fmt::format("{}|{}[{}]", iterm->get_my_node()->get_string_hpath(), iterm->get_wysiwyg_port_name(),
                       iterm->get_literal_index());
}

bool has_allowed_site(const CDB_CHIP_DB_ENTRY& chip, const CDB_ATOM_NODE* atom)
{
    const auto is_allowed = [&](GID site) { return chip.get_constraints().allows(atom->get_id(), site); };
    if (atom->is_placed())
        return place_site_suits(atom, atom->get_location_index()) && is_allowed(atom->get_location_index());
    if (!chip.get_constraints().get(atom->get_id()).has_constraint())
        return true;
    const std::span<const GID> sites = chip.get_device().get_place_info().get_locations(place_site_kind(atom));
    return std::any_of(sites.begin(), sites.end(), is_allowed);
}

bool check_sites(const FITCC_ENV* env, std::initializer_list<ATOM_TYPE> types, std::string_view what)
{
    FAULTS faults;
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes())
        if (std::find(types.begin(), types.end(), atom->get_type()) != types.end() &&
            !has_allowed_site(*env->get_chip_db_entry(), atom))
            faults.add(fmt::format("{} has no {} that its location constraints allow", atom->get_string_hpath(), what));
    return faults.none();
}

} // namespace

bool FSAC_NETLIST_CHECK_OP::netlist_is_ok() const
{
    FAULTS faults;
    const CDB_ATOM_NETLIST& top = *m_env->get_atom_netlist();
    for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::HIERARCHICAL)) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
            const CDB_ATOM_NODE* driver = source ? source->get_my_node() : nullptr;
            if (driver && (!driver->is_live() || driver->get_parent_netlist() != atom->get_parent_netlist()))
                faults.add(fmt::format("{} is driven by a node that is not in its netlist", name_of(iterm)));
        }
    }
    if (QHD_DESIGN::current().get_current_snapshot() >= SNAPSHOT::ROUTED)
        for (const CDB_ATOM_ITERM* sink : route_find_unrouted(m_env->get_chip_db_entry()->get_routing(), top))
            faults.add(fmt::format("{} is not routed", name_of(sink)));
    return faults.none();
}

bool FITCC_CHECK_LCELL_LEGALITY_OP::check_netlist_lcells_prefit() const
{
    FAULTS faults;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const PLACED_ATOM alone[] = {{atom, 0}};
        if (atom->is_lcell() && place_check_ale(alone) == BLOCK_FAULT::ALE_INPUTS)
            faults.add(fmt::format("{} has more inputs than a logic element", atom->get_string_hpath()));
    }
    return faults.none();
}

bool FITCC_CHECK_LUTRAM_LEGALITY_OP::check() const
{
    FAULTS faults;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        if (atom->is_lutram() && atom->is_placed() &&
            place_check_location(atom->get_location_index()) != BLOCK_FAULT::NONE)
            faults.add(fmt::format("The LAB of LUTRAM {} is illegal", atom->get_string_hpath()));
    return faults.none();
}

bool FITCC_MAC_LOCATION_CHECK::check_legality(const FITCC_ENV* env, std::string_view stage)
{
    return check_sites(env, {ATOM_TYPE::MAC, ATOM_TYPE::DSP_PRIME}, fmt::format("DSP site (check '{}')", stage));
}

bool FSAC_RAM_LOCATION_CHECK::check_legality(const FITCC_ENV* env)
{
    return check_sites(env, {ATOM_TYPE::RAM, ATOM_TYPE::LUTRAM}, "memory site");
}

bool FITCC_POST_FIT_CHECKER::run_legality_checks() const
{
    FAULTS faults;
    for (const std::string& fault :
         check_design(*m_env->get_chip_db_entry(), QHD_DESIGN::current().get_current_snapshot()))
        faults.add(fault);
    return faults.none();
}

bool cut_validate_location_assignments(const FITCC_ENV* env)
{
    FAULTS faults;
    const CDB_CHIP_DB_ENTRY& chip = *env->get_chip_db_entry();
    std::map<GID, const CDB_ATOM_NODE*> claims;
    for (const auto& entry : chip.get_constraints().all()) {
        const CDB_ATOM_NODE* atom = chip.get_atom_netlist()->get_atom_by_id(entry.first);
        const GID site = chip.get_constraints().get_locked_for_set(entry.first, CONSTRAINT_SOURCE::USER_LOCATION).site;
        if (!atom || site == GID::NONE)
            continue;
        const auto [claim, is_first] = claims.emplace(site, atom);
        if (!is_first)
            faults.add(fmt::format("{} and {} are both assigned to {}", claim->second->get_string_hpath(),
                                   atom->get_string_hpath(), chip.get_device().get_location_name(site)));
    }
    return faults.none();
}

bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST& netlist)
{
    const std::vector<CDB_ATOM_NODE*> atoms = netlist.nodes();
    return std::none_of(atoms.begin(), atoms.end(), [](const CDB_ATOM_NODE* atom) {
        return atom->is_ff() && !atom->get_output_term_by_type(OUTPUT_PORT::Q);
    });
}

bool cut_legality_check_atom(const CDB_ATOM_NODE* atom)
{
    bool is_legal = true;
    for (const auto& [parameter, value] : atom->parameters()) {
        const CDB_PARAMETER_DEFINITION* range = CDB_ATOM_DEFINITION::of(atom->get_type()).find_parameter(parameter);
        if (range && (value < range->min || value > range->max)) {
            msg_error("Node {} cannot have {} = {}", atom->get_string_hpath(), enum_name(parameter), value);
            is_legal = false;
        }
    }
    return is_legal;
}

bool cut_legality_check_atom_netlist(const CDB_ATOM_NETLIST& netlist)
{
    bool is_legal = true;
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        is_legal &= cut_legality_check_atom(atom);
    return is_legal;
}
