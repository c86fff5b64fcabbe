#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <vector>

// Runs a script with its arguments in $argv. A Tcl error becomes a USER_ERROR that names the file and the line.
void host_run_script(Tcl_Interp* interp, const std::string& script, const std::vector<std::string>& arguments);

// Reads and evaluates commands until the end of the input. False if input that was not typed had an error.
bool host_run_shell(Tcl_Interp* interp);

// Whether leaving now would lose changes to the loaded design. The flow, which knows, sets it as it loads.
void host_set_unsaved_changes_check(std::function<bool()> check);
