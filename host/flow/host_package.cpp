// The host's commands as the Tcl package ::vormlin::host, so that a plain tclsh can run a project as vormlin_fit
// does. vormlin_fit loads it the same way; the commands themselves are declared beside their handlers.
#include "host/flow/fit_session.h"
#include "host/run_end.h"
#include "platform/project/store_record.h"
#include "platform/tcl/package.h"
#include "platform/tcl/script_call.h"

extern "C" __attribute__((visibility("default"))) Tcl_PackageInitProc Host_Init;

namespace {

const ATCL_PACKAGE l_host("host", {}, Host_Init);

// A run says which line of its script stored what.
QHD_STORE_ORIGIN store_origin()
{
    const std::optional<ATCL_SCRIPT_CALL> call = atcl_outermost_script_call(atcl_get_interpreter());
    return call ? QHD_STORE_ORIGIN{call->command, call->file, call->line} : QHD_STORE_ORIGIN();
}

} // namespace

int Host_Init(Tcl_Interp* interp)
{
    atcl_adopt_interpreter(interp);
    host_watch_changes();
    qhd_set_store_origin(store_origin);
    host_take_run_end();
    return l_host.register_tcl();
}
