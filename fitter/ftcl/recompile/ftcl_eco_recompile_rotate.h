#pragma once

#include <tcl.h>

#include <vector>

class CDB_ATOM_NODE;

/// Tries random orders of the logic elements in the failing LABs of these atoms, and keeps for each LAB the one whose
/// connections exceed their delay budgets least. No cell leaves its LAB, and the design stays legal.
void try_ale_rotation(Tcl_Interp* interp, int pre_wns, const std::vector<CDB_ATOM_NODE*>& atoms);
