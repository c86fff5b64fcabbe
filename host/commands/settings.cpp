#include "platform/core/settings.h"
#include "platform/tcl/package.h"

namespace {

int set_setting(ATCL_ARGS& args)
{
    cfg_set_value(args.get_one_arg_option("key"), args.get_one_arg_option("value"));
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"set_setting",
     set_setting,
     "Sets a developer setting. One that a library reads as it loads can only be changed with --set.",
     {atcl_text("key", "Name of the setting").positional(),
      atcl_text("value", "New value; empty unsets it").free_text()}},
});

} // namespace
