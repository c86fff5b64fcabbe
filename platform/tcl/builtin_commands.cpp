// The commands that the libraries count on in any interpreter.
#include "platform/core/messages.h"
#include "platform/tcl/package.h"

namespace {

int load_package(ATCL_ARGS& args)
{
    return ATCL_PACKAGE::load(args.interp(), args.get_one_arg_option("name"));
}

int post_message(ATCL_ARGS& args)
{
    const auto type = enum_from_name<MSG_POST_TYPE>(args.get_one_arg_option("type"));
    msg_post(type.value_or(MSG_POST_TYPE::INFO), args.get_one_arg_option("text"));
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"load_package",
     load_package,
     "Loads a package of commands, and answers its version.",
     {atcl_text("name", "eco, eco_advanced, eco_fitter, fdrgn, fitter_utilities, fitx or host").positional()}},
    {"post_message",
     post_message,
     "Shows a message. An error message is not a Tcl error.",
     {atcl_text("type", "Severity; info if left out").one_of({"info", "warning", "error"}),
      atcl_text("text", "The message").free_text()}},
});

} // namespace
