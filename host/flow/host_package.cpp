// The host's commands as the Tcl package ::vormlin::host, so that a plain tclsh can run a project as vormlin_fit
// does. vormlin_fit loads it the same way; the commands themselves are declared beside their handlers.
#include "host/flow/fit_session.h"
#include "platform/tcl/package.h"

extern "C" __attribute__((visibility("default"))) Tcl_PackageInitProc Host_Init;

namespace {

const ATCL_PACKAGE l_host("host", {}, Host_Init);

} // namespace

int Host_Init(Tcl_Interp* interp)
{
    atcl_adopt_interpreter(interp);
    host_watch_changes();
    return l_host.register_tcl();
}
