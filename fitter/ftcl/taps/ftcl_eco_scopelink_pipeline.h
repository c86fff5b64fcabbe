#pragma once

#include <tcl.h>

#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;

/// Spreads the registers behind a tap between its source and the logic that reads them. Answers how many were moved:
/// all, or 0 with nothing changed.
size_t ftcl_eco_slk_place_pipeline_ffs(Tcl_Interp* interp, const std::string& source_name,
                                       const std::vector<CDB_ATOM_NODE*>& registers);

/// One axis of the box in which a register is looked for a place at the given attempt, counted from 1. Beside fabric
/// registers it is centred on the source; without, each attempt reaches one share further towards the destination.
std::pair<int, int> ftcl_eco_slk_box_axis_window(int source, int destination, int registers, int fabric_registers,
                                                 int attempt);
