// The host's commands as the Tcl package ::vormlin::host, so that a plain tclsh can run a project as vormlin_fit
// does. vormlin_fit loads it the same way; the commands themselves are declared beside their handlers.
#include "host/flow/fit_session.h"
#include "host/run_end.h"
#include "platform/project/store_record.h"
#include "platform/tcl/package.h"
#include "platform/tcl/script_call.h"

#include <thread>

extern "C" __attribute__((visibility("default"))) Tcl_PackageInitProc Host_Init;

namespace {

const ATCL_PACKAGE l_host("host", {}, Host_Init);
std::thread::id l_interpreter_thread;

// A run says which line of its script stored what. Only the interpreter's own thread may ask it.
QHD_STORE_ORIGIN store_origin()
{
    if (std::this_thread::get_id() != l_interpreter_thread)
        return {};
    const std::optional<ATCL_SCRIPT_CALL> call = atcl_outermost_script_call(atcl_get_interpreter());
    return call ? QHD_STORE_ORIGIN{call->command, call->file, call->line} : QHD_STORE_ORIGIN();
}

} // namespace

int Host_Init(Tcl_Interp* interp)
{
    atcl_adopt_interpreter(interp);
    host_watch_changes();
    l_interpreter_thread = std::this_thread::get_id();
    qhd_set_store_origin(store_origin);
    host_take_run_end();
    return l_host.register_tcl();
}
