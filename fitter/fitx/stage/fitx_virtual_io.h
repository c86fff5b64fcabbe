#pragma once

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

/// Puts a logic cell between each port and the logic, so that a design can be placed and routed without pads. The cell
/// shares the port's name, and both are marked VIRTUAL_IO. A port that is marked already is left alone.
///
/// Fails the command, before any change, when the driver of a bidirectional port also feeds other logic.
void fitx_insert_virtual_ios(const CDB_ATOM_NETLIST& netlist, AMM_ATOM_MOD_UTILITY& amu);

bool fitx_is_virtual_io(const CDB_ATOM_NODE* atom);
