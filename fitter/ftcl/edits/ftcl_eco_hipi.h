#pragma once

#include "platform/core/ids.h"

class CDB_ATOM_NODE;

// Moving a register's job from its logic element into the routing fabric. The register stays behind, bypassed. A
// refusal changes nothing. With location NONE, legalization finds the sites.

/// Onto its output side: one fabric register for each pin that it feeds, or a single one at `location`.
bool move_forward_to_hipi(CDB_ATOM_NODE* node, GID location);
/// Onto its input side: a fabric register in front of the data, the enable and the clear. These power up low, so the
/// first cycle differs for a register that powers up high or has an inverted input.
bool move_backward_to_hipi(CDB_ATOM_NODE* node, GID location);
