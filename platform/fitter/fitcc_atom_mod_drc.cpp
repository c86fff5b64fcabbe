#include "platform/fitter/fitcc_atom_mod_drc.h"

#include "platform/core/messages.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

// In the order of AMM_REASON.
constexpr std::array REASON_TEXTS{"The node belongs to a read-only partition", "The node is marked do-not-touch",
                                  "The node is a port or a partition", "The node is a virtual I/O",
                                  "The node is assigned to one site"};

bool is_dont_touch(const CDB_ATOM_NODE* atom)
{
    return atom->get_parameter(ATOM_PARAMETER::TIMING_DONT_TOUCH) != 0;
}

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
    note(AMM_REASON::DONT_TOUCH, is_dont_touch(atom));
    note(AMM_REASON::NOT_A_CELL, !atom->needs_site());
    note(AMM_REASON::VIRTUAL_IO, atom->test_bit(ATOM_BIT::VIRTUAL_IO));
    note(AMM_REASON::LOCKED_TO_SITE, loses_site && location.is_specified_exactly());
    return reasons;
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
        if (is_dont_touch(atom))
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
