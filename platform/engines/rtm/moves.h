#pragma once

#include "platform/engines/rtm/restrictions.h"

class RTM_ENV;

enum class RTM_REGISTER_HOME { LOGIC_ELEMENT, FABRIC };

/// The two steps of retiming, as edits of the netlist. Both keep what the design does from power-up on. What they
/// create is unplaced.
class RTM_MOVES {
public:
    using ATOMS = std::vector<CDB_ATOM_NODE*>;

    /// With `may_share`, a backward move takes a register that already holds the right value in place of a new one.
    RTM_MOVES(RTM_ENV& env, const RTM_RESTRICTIONS& restrictions, bool may_share)
        : m_env(env), m_restrictions(restrictions), m_may_share(may_share)
    {
    }

    /// The LUTs that registers must cross to get behind `lut`, in that order and so `lut` last. Empty when an input
    /// has no register to give within a few LUTs.
    ATOMS find_forward_cone(CDB_ATOM_NODE* lut) const;
    /// Answers the new registers. Old ones stay for as long as they have other fanout.
    ATOMS move_forward(const ATOMS& cone, RTM_REGISTER_HOME home) const;

    /// Whether a LUT drives the register, and some levels at its inputs give the register's power-up value.
    bool can_move_backward(const CDB_ATOM_NODE* reg) const;
    /// Answers the registers that now feed the LUT, which is a copy if the old one has other fanout.
    ATOMS move_backward(CDB_ATOM_NODE* reg, RTM_REGISTER_HOME home) const;

private:
    bool add_to_cone(CDB_ATOM_NODE* lut, int depth, ATOMS& cone, const CDB_ATOM_ITERM*& clock) const;
    CDB_ATOM_NODE* step_forward(CDB_ATOM_NODE* lut) const;
    CDB_ATOM_NODE* find_register_on(const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* moved) const;
    CDB_ATOM_NODE* create_register(const CDB_ATOM_NODE* namesake, const CDB_ATOM_NODE* like, bool powers_up_high) const;

    RTM_ENV& m_env;
    const RTM_RESTRICTIONS& m_restrictions;
    bool m_may_share;
};
