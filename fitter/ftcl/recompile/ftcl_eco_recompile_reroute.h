#pragma once

#include "platform/core/geometry.h"
#include "platform/core/picoseconds.h"

#include <tcl.h>

#include <optional>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

/// The worst setup slack at the logic analyzer's registers, but for those that take the tapped signals in; at most 0.
/// None for a design without such registers.
std::optional<PICOSECONDS> ftcl_eco_rr_analyzer_cost();

/// The analyzer's cost, or the design's worst setup slack where there is no analyzer.
int ftcl_eco_rr_wns_cost();

struct FTCL_ECO_LAB_SLACK {
    XY lab;
    PICOSECONDS slack;
};

struct FTCL_ECO_ITERM_SLACK {
    CDB_ATOM_ITERM* iterm;
    PICOSECONDS slack;
};

/// Both lists begin with the worst.
struct FTCL_ECO_FAILING_LABS {
    /// Every tile that holds one of the atoms, with a slack of at most 0.
    std::vector<FTCL_ECO_LAB_SLACK> labs;
    /// The failing inputs that are worse than those before them on their atom.
    std::vector<FTCL_ECO_ITERM_SLACK> iterms;
};

/// No atoms stand for all atoms.
FTCL_ECO_FAILING_LABS ftcl_eco_rr_find_failing_labs(const std::vector<CDB_ATOM_NODE*>& atoms);

/// The best slack that is worth a fix-up in a design that had the cost `pre_wns`.
PICOSECONDS ftcl_eco_rr_failing_threshold(int pre_wns);

/// Routes the worst LABs anew, one by one, and keeps each result unless the cost gets worse.
void reroute_failing_labs(Tcl_Interp* interp, int pre_wns, const std::vector<CDB_ATOM_NODE*>& atoms);
