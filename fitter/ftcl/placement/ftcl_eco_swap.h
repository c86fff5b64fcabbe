#pragma once

#include "platform/core/ids.h"

#include <vector>

class CDB_ATOM_NODE;

/// The registers on a LAB's own fabric positions that drive these atoms, each once.
std::vector<CDB_ATOM_NODE*> ftcl_eco_get_lab_hipi_drivers(const std::vector<CDB_ATOM_NODE*>& atoms);

/// Exchanges all that stands in the logic elements of two sites, and the fabric registers in front of it. Elements
/// with a LUTRAM or a chained cell stay. A refusal changes nothing.
bool ftcl_eco_swap_ales(GID a, GID b);
