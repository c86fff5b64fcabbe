// Each command of ::vormlin::eco runs as an ECO command under way, so that the changes that other packages made to the
// design before it get a checkpoint of their own.
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/frame/commands.h"

#include <map>

namespace {

std::map<std::string_view, ATCL_HANDLER>& handlers()
{
    static std::map<std::string_view, ATCL_HANDLER> by_name;
    return by_name;
}

int in_command_scope(ATCL_ARGS& args)
{
    const FTCL_ECO_COMMAND_SCOPE command(true);
    const int code = handlers().at(args.command().name)(args);
    if (code == TCL_ERROR)
        command.take_back();
    return code;
}

} // namespace

std::vector<ATCL_CMD> ftcl_eco_in_command_scope(std::vector<ATCL_CMD> commands)
{
    for (ATCL_CMD& command : commands) {
        handlers()[command.name] = command.handler;
        command.handler = in_command_scope;
    }
    return commands;
}
