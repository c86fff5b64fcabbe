#pragma once

#include <tcl.h>

#include <string>
#include <vector>

// The commands that a mistyped name may have meant: those of the interpreter and of every package, loaded or not.
std::vector<std::string> atcl_command_names(Tcl_Interp* interp);

// From now on an unknown command, in a script, an SDC file, an ECO script or the shell alike, fails with a reason that
// names the package that has it, or the commands that it may have meant. Tcl's own `unknown`, or whatever a script has
// made of it, still runs first.
void atcl_hint_unknown_commands(Tcl_Interp* interp);
