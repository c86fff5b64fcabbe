// A command of ::vormlin::eco that fails with a Tcl error answers with the reason that it posted, so that `catch`
// sees why.
#include "fitter/ftcl/eco/ftcl_eco_context.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/reports/post.h"

#include <map>

namespace {

std::map<std::string_view, ATCL_HANDLER>& handlers()
{
    static std::map<std::string_view, ATCL_HANDLER> by_name;
    return by_name;
}

int with_reason(ATCL_ARGS& args)
{
    const FTCL_ECO_COMMAND_SCOPE command;
    const FTCL_ECO_ERROR_WATCH errors;
    const int code = handlers().at(args.command().name)(args);
    // Where Tcl refused to go deeper, its error is the reason.
    if (code == TCL_ERROR && !errors.first_error().empty() && !atcl_is_limit_error(args.interp()))
        atcl_set_result(args.interp(), errors.first_error());
    return code;
}

} // namespace

std::vector<ATCL_CMD> ftcl_eco_giving_reasons(std::vector<ATCL_CMD> commands)
{
    for (ATCL_CMD& command : commands) {
        handlers()[command.name] = command.handler;
        command.handler = with_reason;
    }
    return commands;
}
