#pragma once

#include <tcl.h>

#include <string_view>

// Loading and storing go through the host's commands. The functions that evaluate them answer a Tcl code, and leave
// the host's error in the interpreter.

int fitx_create_fitter_netlist(Tcl_Interp* interp, std::string_view stage);

/// Tells the host that placing and routing are ours, for the rest of the process.
void fitx_enable_fitx_flow();

/// Commits the loaded stage, then loads and commits each later one up to finalize. `stage` does not end the walk: it
/// only must not come before the loaded one. A design that is not legal as a final snapshot is refused before anything
/// is stored; when a commit fails for another reason, the stages before it stay stored. A stage loaded before routing
/// is stored as the routed one, since the design is routed by then.
int fitx_commit_stages(Tcl_Interp* interp, std::string_view stage);
