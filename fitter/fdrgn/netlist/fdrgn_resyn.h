#pragma once

#include "fitter/fdrgn/export.h"

class CDB_ATOM_NETLIST;
class CMP_FACADE;
class FITCC_ENV;

/// Timing-driven resynthesis of the logic cells, before placement.
class FDRGN_EXPORT FDRGN_RESYN_WRAPPER {
public:
    /// Runs if the project and the settings ask for it. With `physical`, delays follow from the early placement, which
    /// is then cleared; without, a netlist that has an early placement is left alone. True also when nothing ran.
    static bool run(CMP_FACADE* cmp, FITCC_ENV* env, bool physical);

private:
    static void clear_placement(const CDB_ATOM_NETLIST& netlist);
    static bool is_netlist_placed(const CDB_ATOM_NETLIST& netlist);
};
