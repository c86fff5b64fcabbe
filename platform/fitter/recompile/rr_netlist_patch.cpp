#include "platform/fitter/recompile/rr_netlist_patch.h"

#include "platform/fitter/recompile/rr_netlist_diff.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <set>

namespace {

using ATOMS_BY_ID = std::map<ATOM_ID, CDB_ATOM_NODE*>;

/// The input itself, or those behind the boundary that it belongs to.
std::vector<CDB_ATOM_ITERM*> cell_inputs_at(CDB_ATOM_ITERM* iterm)
{
    if (!iterm->get_my_node()->is_hierarchy_boundary())
        return {iterm};
    const CDB_ATOM_OTERM* beyond = cdb_hier_get_equivalent_oterm(iterm);
    return beyond ? beyond->fanout() : std::vector<CDB_ATOM_ITERM*>{};
}

void collect_fabric_registers_before(const CDB_ATOM_ITERM* iterm, ATOMS_BY_ID& registers)
{
    for (const CDB_ATOM_OTERM* source = iterm->get_source(); source;) {
        CDB_ATOM_NODE* driver = source->get_my_node();
        if (!CUT_ATOM_UTIL::is_hipi_marked_reg(driver) || !registers.emplace(driver->get_id(), driver).second)
            return;
        source = driver->get_source_of(INPUT_PORT::D);
    }
}

void collect_route_registers_behind(const CDB_ATOM_ITERM* iterm, ATOMS_BY_ID& registers)
{
    CDB_ATOM_NODE* sink = iterm->get_my_node();
    if (!route_passes_through(iterm) || !registers.emplace(sink->get_id(), sink).second)
        return;
    for (const CDB_ATOM_ITERM* next : sink->get_single_oterm()->fanout())
        collect_route_registers_behind(next, registers);
}

/// One connection has room for a register wherever it runs. The stem of several need not.
bool can_stay_in_fabric(const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_ITERM* data = reg->get_input_term_by_type(INPUT_PORT::D);
    return reg->is_route_register() && data && route_driver_of(data) &&
           route_sinks_of(reg->get_single_oterm()).size() == 1;
}

void release_fabric_registers(ATOMS_BY_ID registers)
{
    std::erase_if(registers,
                  [](const auto& entry) { return !entry.second->is_live() || !entry.second->is_modifiable(); });
    std::vector<CDB_ATOM_NODE*> leaving;
    for (const auto& [id, reg] : registers) {
        if (!can_stay_in_fabric(reg))
            leaving.push_back(reg);
    }
    for (const auto& [id, reg] : registers) {
        reg->set_location_index(GID::NONE);
        reg->clear_parameter(ATOM_PARAMETER::PULSE_WIDTH);
        reg->clear_parameter(ATOM_PARAMETER::TIME_BORROW);
    }
    for (CDB_ATOM_NODE* reg : leaving)
        reg->set_mode(ATOM_MODE::ALE_FF);
}

class PATCHER {
public:
    explicit PATCHER(const RR_NETLIST_DIFF& diff) : m_diff(diff), m_netlist(diff.get_fitted()) {}

    RR_NETLIST_PATCH run()
    {
        for (const CDB_ATOM_NODE* wanted : m_diff.get_new_cells())
            create_cell(wanted);
        for (const auto& [successor, old_cell] : m_patch.replacements)
            hand_over_fanout(old_cell, successor);
        for (const CDB_ATOM_NODE* wanted : m_diff.get_new_cells()) {
            for (const CDB_ATOM_ITERM* iterm : wanted->iterms())
                connect(input_like(m_created.at(wanted), iterm), iterm);
        }
        for (const RR_NETLIST_DIFF::REWIRING& input : m_diff.get_rewirings())
            connect(input.fitted ? input.fitted : input_like(input.atom, input.wanted), input.wanted);
        sweep();
        free_names();
        list_reconnections();
        release_fabric_registers(m_fabric_registers);
        return std::move(m_patch);
    }

private:
    static CDB_ATOM_ITERM* input_like(CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm)
    {
        return atom->is_box() ? atom->as_box()->add_input(iterm->get_wysiwyg_port_name())
                              : atom->create_input_term(iterm->get_port_type(), iterm->get_literal_index());
    }

    static CDB_ATOM_OTERM* output_like(CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm)
    {
        HDB_INSTANCE_NAME* name = oterm->get_instance_name();
        return atom->is_box() ? atom->as_box()->add_output(oterm->get_wysiwyg_port_name(), name)
                              : atom->create_output_term(oterm->get_port_type(), oterm->get_literal_index(), name);
    }

    void create_cell(const CDB_ATOM_NODE* wanted)
    {
        CDB_ATOM_NODE* cell = m_netlist.create_node(wanted->get_type(), wanted->get_instance_name());
        for (const auto& [parameter, value] : wanted->parameters())
            cell->set_parameter(parameter, value);
        for (const auto& [key, value] : wanted->metadata())
            cell->set_metadata(key, value);
        cell->set_bit(ATOM_BIT::EXTENDED_LUT, wanted->test_bit(ATOM_BIT::EXTENDED_LUT));
        for (const CDB_ATOM_OTERM* oterm : wanted->oterms())
            output_like(cell, oterm);

        m_created.emplace(wanted, cell);
        if (const CDB_ATOM_NODE* old_cell = m_diff.find_fitted(wanted))
            m_patch.replacements.emplace_back(cell, old_cell);
    }

    void hand_over_fanout(const CDB_ATOM_NODE* old_cell, const CDB_ATOM_NODE* successor)
    {
        for (const CDB_ATOM_OTERM* from : old_cell->oterms()) {
            CDB_ATOM_OTERM* to = successor->get_output_term_by_type(from->get_port_type(), from->get_literal_index());
            for (CDB_ATOM_ITERM* sink : to ? from->fanout(CDB_TRAVERSE::LOCAL) : std::vector<CDB_ATOM_ITERM*>{}) {
                sink->connect_to(to);
                m_changed_inputs.push_back(sink);
            }
        }
    }

    CDB_ATOM_NODE* counterpart_of(const CDB_ATOM_NODE* wanted) const
    {
        const auto created = m_created.find(wanted);
        return created != m_created.end() ? created->second : m_diff.find_fitted(wanted);
    }

    /// A null `wanted` is an unconnected input.
    void connect(CDB_ATOM_ITERM* iterm, const CDB_ATOM_ITERM* wanted)
    {
        collect_fabric_registers_before(iterm, m_fabric_registers);
        m_changed_inputs.push_back(iterm);
        iterm->disconnect_from_source();
        if (const CDB_ATOM_OTERM* source = wanted ? wanted->get_source(CDB_TRAVERSE::LOCAL) : nullptr) {
            iterm->connect_to(output_like(counterpart_of(source->get_my_node()), source));
            iterm->set_invert(wanted->is_inverted());
            if (CUT_ATOM_UTIL::is_iterm_clock(iterm) && is_on_global_network(iterm->get_source()))
                iterm->set_global(GLOBAL_TYPE::GLOBAL_CLOCK);
        } else if (wanted && wanted->is_connected()) {
            iterm->disconnect_from_source(wanted->is_vcc() ? CONNECT_STATE::VCC : CONNECT_STATE::GND);
        }
    }

    bool is_on_global_network(const CDB_ATOM_OTERM* clock)
    {
        const auto [known, is_first_time] = m_is_global.emplace(clock, false);
        if (is_first_time && clock)
            known->second = std::ranges::any_of(clock->fanout(), &CDB_ATOM_ITERM::is_global);
        return known->second;
    }

    /// What the source names, what is not in the core, and all that feeds these.
    std::unordered_set<const CDB_ATOM_NODE*> find_needed() const
    {
        std::vector<const CDB_ATOM_NODE*> work;
        for (const auto& [wanted, cell] : m_created)
            work.push_back(cell);
        for (const CDB_ATOM_NODE* atom : m_netlist.nodes(CDB_TRAVERSE::LOCAL)) {
            const CDB_ATOM_NODE* wanted = m_diff.find_wanted(atom);
            if (!CUT_ATOM_UTIL::can_be_in_core(atom) || (wanted && !m_created.contains(wanted)))
                work.push_back(atom);
        }
        std::unordered_set<const CDB_ATOM_NODE*> needed(work.begin(), work.end());
        while (!work.empty()) {
            const CDB_ATOM_NODE* atom = work.back();
            work.pop_back();
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
                if (source && needed.insert(source->get_my_node()).second)
                    work.push_back(source->get_my_node());
            }
        }
        return needed;
    }

    void sweep()
    {
        const std::unordered_set<const CDB_ATOM_NODE*> needed = find_needed();
        for (CDB_ATOM_NODE* atom : m_netlist.nodes(CDB_TRAVERSE::LOCAL)) {
            if (needed.contains(atom))
                continue;
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                collect_fabric_registers_before(iterm, m_fabric_registers);
            m_netlist.remove_node(atom);
            m_patch.deleted_atoms.push_back(atom);
        }
    }

    /// A cell that the fit has turned into something else may still be in use under the name of a new one.
    void free_names() const
    {
        std::unordered_map<const HDB_INSTANCE_NAME*, const CDB_ATOM_NODE*> owners;
        for (const auto& [wanted, cell] : m_created)
            owners.emplace(cell->get_instance_name(), cell);
        for (CDB_ATOM_NODE* atom : m_netlist.nodes(CDB_TRAVERSE::LOCAL)) {
            const HDB_INSTANCE_NAME* name = atom->get_instance_name();
            const auto owner = owners.find(name);
            if (owner == owners.end() || owner->second == atom || !atom->needs_site())
                continue;
            atom->set_instance_name(name->get_parent()->create_synthesized_name(name->get_unit_name() + "~fitted"));
            if (CDB_ATOM_OTERM* output = atom->get_single_oterm())
                output->set_instance_name(atom->get_instance_name());
        }
    }

    void list_reconnections()
    {
        std::set<CDB_ATOM_LOGICAL_PORT> reconnected;
        ATOMS_BY_ID downstream;
        for (CDB_ATOM_ITERM* changed : m_changed_inputs) {
            if (!changed->get_my_node()->is_live())
                continue;
            for (const CDB_ATOM_ITERM* iterm : cell_inputs_at(changed)) {
                collect_fabric_registers_before(iterm, m_fabric_registers);
                collect_route_registers_behind(iterm, downstream);
                if (iterm->get_source() && CUT_ATOM_UTIL::can_be_in_core(iterm->get_my_node()))
                    reconnected.insert(iterm);
            }
        }
        m_fabric_registers.merge(downstream);
        m_patch.reconnected_iterms.assign(reconnected.begin(), reconnected.end());
    }

    const RR_NETLIST_DIFF& m_diff;
    CDB_ATOM_NETLIST& m_netlist;
    RR_NETLIST_PATCH m_patch;
    std::unordered_map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*> m_created;
    std::vector<CDB_ATOM_ITERM*> m_changed_inputs;
    std::unordered_map<const CDB_ATOM_OTERM*, bool> m_is_global;
    ATOMS_BY_ID m_fabric_registers;
};

} // namespace

RR_NETLIST_PATCH rr_apply_netlist_diff(const RR_NETLIST_DIFF& diff)
{
    return PATCHER(diff).run();
}
