#include "platform/core/debug_channel.h"
#include "platform/core/messages.h"
#include "platform/tcl/cancel.h"
#include "platform/tcl/package.h"

namespace {

// The script runs in the caller's scope, so that it can leave its results in variables.
template <typename CAPTURE>
int answer_captured(ATCL_ARGS& args, const CAPTURE& capture)
{
    const ATCL_USER_SCRIPT_SPAN script(args.interp());
    const int code = Tcl_EvalEx(args.interp(), args.get_one_arg_option("script").c_str(), -1, 0);
    return code == TCL_OK ? args.ok(capture.text()) : code;
}

int capture_messages(ATCL_ARGS& args)
{
    if (args.is_option_given("debug"))
        return answer_captured(args, MSG_DEBUG_CAPTURE(args.get_one_arg_option("debug")));
    return answer_captured(args, MSG_CAPTURE());
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"capture_messages",
     capture_messages,
     "Evaluates a script, and answers the messages that it posts in place of showing them.",
     {atcl_text("debug", "Collect this debug channel instead").one_of({"FDRGN", "FTCL", "FITX", "RTM", "ATCL", "VCM"}),
      atcl_text("script", "The script").positional()}},
});

} // namespace
