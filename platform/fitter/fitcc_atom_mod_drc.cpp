#include "platform/fitter/fitcc_atom_mod_drc.h"

#include "platform/core/messages.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_mac_unified_util.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

// In the order of AMM_REASON.
constexpr std::array REASON_TEXTS{
    "The node belongs to a read-only partition", "The node is marked do-not-touch",
    "The node is a port or a partition",         "The node is a virtual I/O",
    "The node is assigned to one site",          "The node is kept as it is by the running flow"};

} // namespace

AMM_REASONS FITCC_ATOM_MOD_DRC::get_reasons_against(const CDB_ATOM_NODE* atom, ATOM_MOD_OPERATION operation) const
{
    // A copy does not take the site away from the original.
    const bool loses_site = operation != ATOM_MOD_OPERATION::DUPLICATE;
    const FMAIN_LOCKED_CONSTRAINT location =
        m_chip.get_constraints().get_locked_for_set(atom->get_id(), CONSTRAINT_SOURCE::USER_LOCATION);

    AMM_REASONS reasons;
    const auto note = [&reasons](AMM_REASON reason, bool holds) { reasons.set(static_cast<size_t>(reason), holds); };
    note(AMM_REASON::READ_ONLY, !atom->is_modifiable());
    note(AMM_REASON::DONT_TOUCH, atom->is_timing_dont_touch());
    note(AMM_REASON::NOT_A_CELL, !atom->needs_site());
    note(AMM_REASON::VIRTUAL_IO, atom->test_bit(ATOM_BIT::VIRTUAL_IO));
    note(AMM_REASON::LOCKED_TO_SITE, loses_site && location.is_specified_exactly());
    note(AMM_REASON::KEPT_BY_FLOW, m_kept_atoms.contains(atom->get_id()));
    return reasons;
}

void FITCC_ATOM_MOD_DRC::keep_atom(const CDB_ATOM_NODE* atom)
{
    m_kept_atoms.insert(atom->get_id());
}

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const
{
    if (a->get_parent_netlist() != b->get_parent_netlist() || a->get_type() != b->get_type())
        return false;
    const PLACE_CONSTRAINTS& constraints = m_chip.get_constraints();
    const std::optional<size_t> a_region = constraints.get(a->get_id()).region;
    const std::optional<size_t> b_region = constraints.get(b->get_id()).region;
    if (a_region && b_region && a_region != b_region)
        return false;
    const BBOX a_box = constraints.get_locked_for_set(a->get_id(), CONSTRAINT_SOURCE::EFFECTIVE_LOCATION).box;
    const BBOX b_box = constraints.get_locked_for_set(b->get_id(), CONSTRAINT_SOURCE::EFFECTIVE_LOCATION).box;
    if (a_box.is_valid() && b_box.is_valid() && !a_box.intersection(b_box).is_valid())
        return false;
    return !a->is_mac() || CUT_MAC_UNIFIED_UTIL::can_share_a_block(a, b);
}

std::vector<std::string> FITCC_ATOM_MOD_DRC::describe(AMM_REASONS reasons)
{
    std::vector<std::string> texts;
    for (size_t bit = 0; bit < REASON_TEXTS.size(); ++bit)
        if (reasons.test(bit))
            texts.emplace_back(REASON_TEXTS[bit]);
    return texts;
}

void FITCC_ATOM_MOD_DRC::build_dont_touch_verification_sets()
{
    m_dont_touch_atoms.clear();
    for (const CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes())
        if (atom->is_timing_dont_touch())
            m_dont_touch_atoms.emplace_back(atom->get_id(), atom->get_string_hpath());
}

bool FITCC_ATOM_MOD_DRC::verify_dont_touch() const
{
    bool ok = true;
    for (const auto& [id, name] : m_dont_touch_atoms) {
        if (!m_chip.get_atom_netlist()->get_atom_by_id(id)) {
            msg_error("The fit removed the do-not-touch node {}", name);
            ok = false;
        }
    }
    return ok;
}
