#pragma once

#include <span>
#include <vector>

class CDB_ATOM_NODE;

/// Completes each carry chain among `atoms` that is placed in part. Its cells take the places in line with those that
/// stand, and the nearest legal ones where these are not to be had. Returns the cells for which there was no site.
std::vector<CDB_ATOM_NODE*> place_complete_chains(std::span<CDB_ATOM_NODE* const> atoms);
