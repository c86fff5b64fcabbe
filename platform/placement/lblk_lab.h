#pragma once

#include "platform/placement/block_legality.h"

/// Atoms that are to share a LAB, each on a given place or on any.
class LBLK_TX_ON_ATOMS {
public:
    void add_atom(CDB_ATOM_NODE* atom, int z) { m_fixed.push_back({atom, z}); }
    void add_atom(CDB_ATOM_NODE* atom) { m_free.push_back(atom); }

private:
    friend class LBLK_LAB;

    std::vector<PLACED_ATOM> m_fixed;
    std::vector<CDB_ATOM_NODE*> m_free;
};

/// A LAB that stands nowhere yet, for packers. It moves no atom of the design.
class LBLK_LAB {
public:
    /// Adds all the atoms or none. Fixed ones never move; each free one takes the lowest place that is legal.
    bool apply(const LBLK_TX_ON_ATOMS& transaction);

    const std::vector<PLACED_ATOM>& get_atoms() const { return m_atoms; }

private:
    std::vector<PLACED_ATOM> m_atoms;
};
