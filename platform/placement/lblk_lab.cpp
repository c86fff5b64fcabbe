#include "platform/placement/lblk_lab.h"

#include "platform/device/lab_layout.h"
#include "platform/placement/lab_legality.h"

namespace {

bool add_anywhere(std::vector<PLACED_ATOM>& atoms, CDB_ATOM_NODE* atom)
{
    PLACED_ATOM& added = atoms.emplace_back(PLACED_ATOM{atom, 0});
    for (; added.z < LAB_LOGIC_PLACES; ++added.z) {
        const BLOCK_FAULT fault = place_check_lab(atoms, LAB_MAX_INPUT_SIGNALS);
        if (fault == BLOCK_FAULT::NONE)
            return true;
        // No other place cures what the whole LAB lacks.
        if (fault == BLOCK_FAULT::LAB_CONTROLS || fault == BLOCK_FAULT::LAB_INPUTS)
            break;
    }
    return false;
}

} // namespace

bool LBLK_LAB::apply(const LBLK_TX_ON_ATOMS& transaction)
{
    std::vector<PLACED_ATOM> atoms = m_atoms;
    atoms.insert(atoms.end(), transaction.m_fixed.begin(), transaction.m_fixed.end());
    if (transaction.m_free.empty() && place_check_lab(atoms, LAB_MAX_INPUT_SIGNALS) != BLOCK_FAULT::NONE)
        return false;
    for (CDB_ATOM_NODE* atom : transaction.m_free)
        if (!add_anywhere(atoms, atom))
            return false;
    m_atoms = std::move(atoms);
    return true;
}
