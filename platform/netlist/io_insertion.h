#pragma once

class CDB_ATOM_NETLIST;

/// Puts a pad and a buffer between each port of the device and its logic: `p~pad` with `p~input` or `p~output`.
/// Ports that have their pad already, virtual ones and those of a read-only top are left alone. Returns how many ports
/// were given one.
int cdb_insert_io_atoms(CDB_ATOM_NETLIST& top);
