#pragma once

#include <tcl.h>

class FTCL_ECO_RECOMPILE {
public:
    /// Takes the project's changed source into the loaded design, and places and routes only what differs. True also
    /// when nothing does. After a failure the loaded design may be half changed.
    static bool run_rapid_recompile(Tcl_Interp* interp);
};
