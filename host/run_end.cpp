#include "host/run_end.h"

#include "host/design_guard.h"
#include "platform/core/messages.h"
#include "platform/project/uncommitted_changes.h"

#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// What the parent of the process reads of a status: its low byte, so that `exit 256` reads as success.
bool reads_as_success(int status)
{
    constexpr int READ_BITS = 0xff;
    return (status & READ_BITS) == 0;
}

// Nothing may pass through Tcl's C frames; where the changes cannot even be counted, the run fails all the same.
int status_at_end(int status)
{
    try {
        const int64_t changes = qhd_uncommitted_changes();
        if (changes == 0)
            return status;
        // Whatever captured messages is never given them back.
        msg_get_default_report().end_captures();
        msg_error("The script ends with changes to {} node(s) of the loaded design that are not committed, and drops "
                  "them: {} stores them, delete_fitter_netlist drops them",
                  changes, host_commit_command());
    } catch (const std::exception&) {
    }
    return reads_as_success(status) ? EXIT_FAILURE : status;
}

[[noreturn]] void end_run(ClientData data)
{
    const int status = status_at_end(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    Tcl_SetExitProc(nullptr);
    Tcl_Exit(status);
    std::abort(); // Tcl_Exit does not return
}

} // namespace

void host_take_run_end()
{
    Tcl_SetExitProc(end_run);
}
