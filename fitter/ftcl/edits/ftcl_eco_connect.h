#pragma once

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

/// Where a connection to a port's input really ends: at the output buffer for a pin of the device, at the box for an
/// input of a partition. Null for an input of the device. Changes nothing.
CDB_ATOM_ITERM* ftcl_eco_get_port_iterm(CDB_ATOM_ITERM* bp_iterm);
/// Where a connection from a port's output really starts: at the input buffer for a pin of the device, at the box for
/// an output of a partition. Null for other ports.
CDB_ATOM_OTERM* ftcl_eco_get_port_oterm(CDB_ATOM_OTERM* bp_oterm);

/// Gives an input another source, with its flags as they are, but for an inversion that the removed stretch made.
void ftcl_eco_move_to_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source, bool remove_routing, bool invert = false);
