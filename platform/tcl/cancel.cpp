#include "platform/tcl/cancel.h"

#include "platform/core/messages.h"
#include "platform/tcl/interpreter.h"

#include <optional>
#include <string>
#include <utility>

// Exported by Tcl 8.6, whose public header leaves it to its internal one.
extern "C" int TclResetCancellation(Tcl_Interp* interp, int force);

#include <exception>

namespace {

// Commands of the platform under way, outside the scripts of the user's that they evaluate.
int l_commands = 0;
// The reason of a stop asked for while one runs, until it comes to a point where it may stop.
std::optional<std::string> l_asked;
// Refuses the next command after one that a stop came too late for, with the stop's reason.
Tcl_Trace l_next_command = nullptr;
std::string l_late_reason;

// The reason of the last cancel.
std::string l_reason;

// Tcl takes the cancel that Tcl_CancelEval leaves for it at its next check, which this makes at once.
void cancel_now(Tcl_Interp* interp, std::string_view reason)
{
    l_reason = reason;
    Tcl_CancelEval(interp, atcl_new_string(reason), nullptr, TCL_CANCEL_UNWIND);
    Tcl_AsyncInvoke(interp, TCL_OK);
}

void take_asked_stop(Tcl_Interp* interp)
{
    if (!l_asked)
        return;
    const std::string reason = *std::exchange(l_asked, std::nullopt);
    cancel_now(interp, reason);
}

void stop_before_next_command(Tcl_Interp* interp, std::string reason)
{
    if (l_next_command)
        return;
    l_late_reason = std::move(reason);
    // Without inline compilation, so that Tcl's own commands such as set are refused too.
    l_next_command = Tcl_CreateObjTrace(
        interp, 0, 0,
        [](ClientData, Tcl_Interp* interp, int, const char*, Tcl_Command, int, Tcl_Obj* const*) {
            Tcl_DeleteTrace(interp, std::exchange(l_next_command, nullptr));
            cancel_now(interp, l_late_reason);
            return Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG);
        },
        nullptr, nullptr);
}

} // namespace

void atcl_ask_to_stop(Tcl_Interp* interp, std::string_view reason)
{
    if (l_commands == 0) {
        l_reason = reason;
        Tcl_CancelEval(interp, atcl_new_string(reason), nullptr, TCL_CANCEL_UNWIND); // Tcl takes it at its next check
    } else
        l_asked = reason;
}

bool atcl_is_cancelled(Tcl_Interp* interp)
{
    return Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG) == TCL_ERROR;
}

void atcl_stop_if_cancelled(Tcl_Interp* interp)
{
    if (!interp)
        return;
    if (Tcl_AsyncReady()) // a Ctrl-C that the shell's handler has yet to pass on
        Tcl_AsyncInvoke(interp, TCL_OK);
    take_asked_stop(interp);
    if (atcl_is_cancelled(interp))
        throw ATCL_LIMIT_ERROR();
}

void atcl_end_cancel(Tcl_Interp* interp)
{
    l_asked.reset();
    if (l_next_command)
        Tcl_DeleteTrace(interp, std::exchange(l_next_command, nullptr));
    TclResetCancellation(interp, 1);
}

bool atcl_is_outside_commands()
{
    return l_commands == 0;
}

ATCL_COMMAND_SPAN::ATCL_COMMAND_SPAN(Tcl_Interp* interp, std::string_view name) : m_interp(interp), m_name(name)
{
    ++l_commands;
}

ATCL_COMMAND_SPAN::~ATCL_COMMAND_SPAN()
{
    if (l_commands == 1 && Tcl_AsyncReady()) // a Ctrl-C that came while it ran, and that nothing has passed on
        Tcl_AsyncInvoke(m_interp, TCL_OK);
    if (--l_commands > 0 || !l_asked)
        return;
    msg_warning("Ctrl-C came too late to stop {}, which had done its work: its answer stands, and the commands after "
                "it do not run",
                m_name);
    stop_before_next_command(m_interp, *std::exchange(l_asked, std::nullopt));
}

bool atcl_is_stopping(Tcl_Interp* interp, int exceptions)
{
    return std::uncaught_exceptions() > exceptions || Tcl_Canceled(interp, 0) == TCL_ERROR;
}

ATCL_CLEANUP_SPAN::ATCL_CLEANUP_SPAN(Tcl_Interp* interp)
    : m_interp(interp), m_was_cancelled(Tcl_Canceled(interp, 0) == TCL_ERROR)
{
    if (m_was_cancelled)
        TclResetCancellation(interp, 1);
}

ATCL_CLEANUP_SPAN::~ATCL_CLEANUP_SPAN()
{
    if (!m_was_cancelled)
        return;
    cancel_now(m_interp, std::string(l_reason));
    atcl_is_cancelled(m_interp); // leaves Tcl's error for it
}

ATCL_USER_SCRIPT_SPAN::ATCL_USER_SCRIPT_SPAN(Tcl_Interp* interp) : m_commands(std::exchange(l_commands, 0))
{
    take_asked_stop(interp);
}

ATCL_USER_SCRIPT_SPAN::~ATCL_USER_SCRIPT_SPAN()
{
    l_commands = m_commands;
}
