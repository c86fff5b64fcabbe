#pragma once

#include "platform/tcl/args.h"

// Loading a design for editing, and what the flow subcommands of `eco` have in common.

bool ftcl_eco_is_design_loaded();
/// The same, with an error for the user when it is not.
bool ftcl_eco_require_design();
/// The same for commands that are content with a design that the fitter has loaded.
bool ftcl_eco_require_environment();
/// Ends the editing; the fitter environment stays. Nothing happens when no design is loaded.
void ftcl_eco_unload_design();

/// Also when the design has gone in the meantime.
void ftcl_eco_end_batch_mode();

/// The result 1 with TCL_OK, or 0 with TCL_ERROR.
int ftcl_eco_set_bool_result(const ATCL_ARGS& args, bool ok);
/// Evaluates a command of the host and answers its code. Only a failure leaves a result.
int ftcl_eco_eval_command(Tcl_Interp* interp, const std::vector<std::string>& words);
/// Stores the loaded design through the host, as ftcl_eco_eval_command does. Only the commit may, after its steps: any
/// other store of a design loaded for editing is refused.
int ftcl_eco_store_design(Tcl_Interp* interp);

/// These write a debug file of the present design, or post an error and answer false.
bool ftcl_eco_dump_routing(const std::string& file);
bool ftcl_eco_dump_netlist(const std::string& file);
