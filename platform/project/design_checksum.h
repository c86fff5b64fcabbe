#pragma once

#include <string>
#include <unordered_map>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

/// A digest of netlist, parameters, placement and routing. It goes by names, so it depends neither on atom and record
/// ids nor on the order of atoms, fanouts and branches.
std::string qhd_design_checksum(const CDB_CHIP_DB_ENTRY& chip);

/// The same, taken again only where the journal has moved since it was last taken, since every change of the chip's
/// routing and of the netlist of its design moves it. For the steps of one command that each need the checksum of the
/// design as it stands; whatever checks the journal itself takes the checksum afresh.
std::string qhd_design_checksum_as_journaled(const CDB_CHIP_DB_ENTRY& chip);

/// The same for one atom, with the names of what drives it in its own netlist.
std::string qhd_atom_checksum(const CDB_ATOM_NODE* atom);

/// The same for every atom of the design, with the routes that leave it: what tells one node apart from the node that
/// another design has in its place, where the design's checksum only tells that something differs.
std::unordered_map<const CDB_ATOM_NODE*, std::string> qhd_routed_atom_checksums(const CDB_CHIP_DB_ENTRY& chip);
