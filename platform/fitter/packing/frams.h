#pragma once

#include "platform/inert/netlist_passes.h"

class CDB_ATOM_NODE;

/// Whether a slice is one that the conversion below may turn into a LUTRAM.
bool frams_can_become_lutram(const CDB_ATOM_NODE* slice);

/// Fits the memories of the current fit to its device. While they need more RAM blocks than there are, slices of at
/// most 32 words each become a LUTRAM with a register behind it. A design that fits as it is stays as it is.
class FRAMS : public FRAMS_POWER_OPTIMIZATION {
public:
    /// Whether the memories fit afterwards is for the placer to say.
    bool perform_lutram_conversion() const;
};

/// There is one way to pack memories.
class FRAMS_MTF : public FRAMS {};
