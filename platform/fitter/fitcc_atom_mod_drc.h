#pragma once

#include "platform/core/enums/atom_mod_operation.h"
#include "platform/core/ids.h"
#include "platform/inert/housekeeping.h"

#include <bitset>
#include <set>
#include <string>
#include <vector>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

/// Why an atom must be left alone. The value is the bit number in AMM_REASONS.
enum class AMM_REASON { READ_ONLY, DONT_TOUCH, NOT_A_CELL, VIRTUAL_IO, LOCKED_TO_SITE, KEPT_BY_FLOW };
using AMM_REASONS = std::bitset<64>;

/// Says which atoms an optimization may change. Every answer comes from the design as it is now.
class FITCC_ATOM_MOD_DRC : public FITCC_ATOM_MOD_DRC_CACHE {
public:
    explicit FITCC_ATOM_MOD_DRC(const CDB_CHIP_DB_ENTRY& chip) : m_chip(chip) {}

    AMM_REASONS get_reasons_against(const CDB_ATOM_NODE* atom, ATOM_MOD_OPERATION operation) const;
    bool atom_mod_allowed_for_operation(const CDB_ATOM_NODE* atom, ATOM_MOD_OPERATION operation) const
    {
        return get_reasons_against(atom, operation).none();
    }
    /// Whether the two may become one atom: they lie in one partition, and one place can meet the constraints of both.
    bool atoms_are_compatible_for_merge(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b) const;
    /// One sentence for each reason.
    static std::vector<std::string> describe(AMM_REASONS reasons);

    /// A flow that changes one part of the design keeps the rest as it is: until `forget_kept_atoms`, every operation
    /// leaves these alone.
    void keep_atom(const CDB_ATOM_NODE* atom);
    void forget_kept_atoms() { m_kept_atoms.clear(); }

    /// Notes the do-not-touch atoms. Verifying posts an error for each that has gone since.
    void build_dont_touch_verification_sets();
    bool verify_dont_touch() const;

private:
    const CDB_CHIP_DB_ENTRY& m_chip;
    std::vector<std::pair<ATOM_ID, std::string>> m_dont_touch_atoms;
    std::set<ATOM_ID> m_kept_atoms;
};
