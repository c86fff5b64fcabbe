// The host's side of eco_load_design and eco_commit_design.
#include "platform/core/scope_guard.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/package.h"

#include <exception>

namespace {

// `eco` tells why it failed in messages, and leaves at most a number as its result.
int run_eco(const ATCL_ARGS& args, const std::string& subcommand, std::string_view failure)
{
    Tcl_Interp* interp = args.interp();
    if (eval_words(interp, {"eco", subcommand}) == TCL_OK)
        return args.ok();
    return atcl_get_result(interp).empty() || atcl_get_int_result(interp) ? args.error(failure) : TCL_ERROR;
}

int eco_load_design_internal(ATCL_ARGS& args)
{
    // A load that a Ctrl-C or a want of memory stopped drops the design that it read.
    Tcl_Interp* interp = args.interp();
    const SCOPE_GUARD drop_read(
        [interp, had_design = FITCC_ENV::get_env() != nullptr, exceptions = std::uncaught_exceptions()] {
            if (had_design || !atcl_is_stopping(interp, exceptions))
                return;
            const ATCL_CLEANUP_SPAN cleanup(interp);
            eval_words(interp, {"delete_fitter_netlist"});
        });
    return run_eco(args, "load_design", "Cannot load the fitted design");
}

// It stores the design and unloads it, for every package: what is left in memory is no longer anyone's to change or
// to store, and the next eco_load_design reads what was stored.
int eco_commit_design_internal(ATCL_ARGS& args)
{
    const int code = run_eco(args, "commit_design", "Cannot commit the changed design");
    if (code != TCL_OK)
        return code;
    if (eval_words(args.interp(), {"delete_fitter_netlist"}) != TCL_OK)
        return TCL_ERROR;
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS
    l_commands({{"eco_load_design_internal", eco_load_design_internal, "Does the work of eco_load_design."},
                {"eco_commit_design_internal", eco_commit_design_internal, "Does the work of eco_commit_design."}},
               ATCL_AUDIENCE::LIBRARIES);

} // namespace
