#pragma once

#include <string>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

/// A digest of netlist, parameters, placement and routing. It goes by names, so it depends neither on atom and record
/// ids nor on the order of atoms, fanouts and branches.
std::string qhd_design_checksum(const CDB_CHIP_DB_ENTRY& chip);

/// The same for one atom, with the names of what drives it in its own netlist.
std::string qhd_atom_checksum(const CDB_ATOM_NODE* atom);
