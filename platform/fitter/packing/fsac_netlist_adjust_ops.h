#pragma once

// Passes that adapt the netlist of the current fit to its device. They keep its function, and cannot fail.

struct FSAC_PRE_FIT_NETLIST_ADJUST_OP {
    /// On a device without fabric registers, those that the source asks for go into logic elements.
    bool work() const;
};

struct FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP {
    /// Ties the open address inputs of the RAM slices low, as far as their depth reaches.
    bool work() const;
};
