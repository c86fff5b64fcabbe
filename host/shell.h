#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <vector>

// Runs a script with its arguments in $argv, and answers whether it succeeded. A Tcl error is posted with the file and
// the line, and with its trace where it was raised deeper. How a run that drops changes ends is host/run_end.h's.
bool host_run_script(Tcl_Interp* interp, const std::string& script, const std::vector<std::string>& arguments);

// Runs what evaluates a script of the user's through atcl_eval_file, where `exit` with status 0 ends the script as its
// end does, so that what `run` does after it follows. Another status ends the run, once `ending` has been told it.
void host_run_ending_at_exit(Tcl_Interp* interp, const std::function<void()>& run,
                             const std::function<void(int status)>& ending = {});

// Runs `run` as the shell runs a typed command, which Ctrl-C stops where it may: there the evaluation under way throws
// ATCL_LIMIT_ERROR. A second Ctrl-C before the first has taken effect ends the process.
void host_run_interruptibly(Tcl_Interp* interp, const std::function<void()>& run);

// Reads and evaluates commands until the end of the input. False if input that was not typed had an error. Typed, it
// warns once of changes that are not committed before it leaves, and drops them when it is left again. A typed Ctrl-C
// cancels the command that runs.
bool host_run_shell(Tcl_Interp* interp);
