#pragma once

#include "platform/project/checker/checked_design.h"

/// The atoms of a block, each on a site of its kind, by z; null where a place is empty.
using CHECKED_PLACES = std::vector<const CDB_ATOM_NODE*>;

/// The rules of logic elements, control signals, chains and input lines.
void checker_check_lab(CHECKED_DESIGN& design, GID lab, const CHECKED_PLACES& places);
