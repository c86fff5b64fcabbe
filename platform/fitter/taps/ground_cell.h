#pragma once

#include <string_view>

class CDB_ATOM_NETLIST;
class CDB_ATOM_OTERM;

// An input is usually tied low without a driver. An edit connects by name and so needs one: a LUT of the top netlist.

constexpr std::string_view GROUND_CELL_NAME = "~GND";

/// Null while the design has none.
CDB_ATOM_OTERM* spam_find_ground(const CDB_ATOM_NETLIST& top);
/// Makes and places the cell if it is missing, unless the top netlist is read-only or the device is full.
void spam_provide_ground(CDB_ATOM_NETLIST& top);
