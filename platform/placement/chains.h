#pragma once

#include <span>
#include <vector>

class CDB_ATOM_NODE;

/// The atom whose carry, share, scan or cascade output feeds such an input of this one; null when there is none.
CDB_ATOM_NODE* place_chain_predecessor(const CDB_ATOM_NODE* atom);

/// The runs of two or more linked atoms among `atoms`, each from its start. Where a chain forks, the later branch is a
/// run of its own; a ring is opened.
std::vector<std::vector<CDB_ATOM_NODE*>> place_find_chains(std::span<CDB_ATOM_NODE* const> atoms);
