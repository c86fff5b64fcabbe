#pragma once

#include <string_view>

class CDB_ATOM_NETLIST;
class CDB_ATOM_OTERM;

/// Brings a signal out of its partition, through a port at every level, up to `netlist`, and answers the output that
/// carries it there. Null, with nothing made, when a level is read-only or `netlist` is not above the signal.
CDB_ATOM_OTERM* ftcl_eco_slk_create_boundary_port_chain(std::string_view source_name, CDB_ATOM_OTERM* oterm,
                                                        const CDB_ATOM_NETLIST* netlist, bool verbose);
