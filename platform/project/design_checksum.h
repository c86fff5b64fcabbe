#pragma once

#include <string>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;

/// A digest of netlist, parameters, placement and routing. It goes by names, so it depends neither on atom and record
/// ids nor on the order of atoms, fanouts and branches.
std::string qhd_design_checksum(const CDB_CHIP_DB_ENTRY& chip);

/// The same for the atoms of one netlist, without its partitions.
std::string qhd_partition_checksum(const CDB_ATOM_NETLIST& netlist);
