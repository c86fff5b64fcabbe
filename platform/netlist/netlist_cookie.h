#pragma once

#include "platform/core/enums/traverse.h"

#include <cstdint>
#include <string>

class CDB_ATOM_NETLIST;

/// A digest of the atoms that `traverse` yields: kinds, names, parameters, bits, metadata and connections.
/// It does not depend on ids, on the order of atoms, terminals or fanouts, on unused terminals, or on placement.
std::string cdb_netlist_cookie(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE traverse = CDB_TRAVERSE::HIERARCHICAL);
/// The first 64 bits of the whole hierarchy's digest.
uint64_t cdb_netlist_cookie_number(const CDB_ATOM_NETLIST& netlist);
