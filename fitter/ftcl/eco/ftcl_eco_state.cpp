#include "fitter/ftcl/eco/ftcl_eco_state.h"

#include "fitter/ftcl/reports/post.h"

FTCL_ECO_ENGINE_STATE l_eco_state;

namespace {

/// "place_node with -timing_driven", or the command alone where all that it does needs timing.
std::string needing_timing(std::string_view command, std::string_view option)
{
    return option.empty() ? std::string(command) : stl_sprintf("%s with %s", command, option);
}

/// What the user can do instead, where leaving the option out is a way: " Alternatively, run %s without %s.", or the
/// same as " or run %s without %s".
std::string without_option(std::string_view format, std::string_view command, std::string_view option)
{
    return option.empty() ? "" : stl_sprintf(format, command, option);
}

} // namespace

bool ftcl_eco_check_timing_available(bool others_are_placed, std::string_view command, std::string_view option)
{
    const std::string what = needing_timing(command, option);
    const std::string instead = without_option(" Alternatively, run %s without %s.", command, option);
    const std::string or_instead = without_option(" or run %s without %s", command, option);
    if (l_eco_state.batch)
        ftcl_eco_post_error(
            "%s is unavailable in 'vormlin_fit --eco' mode because timing updates are disabled. To run %s, either run "
            "'vormlin_fit -t <Tcl script>', or use the shell mode by running 'vormlin_fit -s'. Ensure that "
            "'load_package eco', 'project_open <project name>', and 'eco_load_design' are called before ECO commands, "
            "and that 'eco_commit_design' and 'project_close' are called at the end.%s",
            what, what, instead);
    else if (!l_eco_state.run_idat)
        ftcl_eco_post_error("Timing data will be incorrect as timing updates are disabled. Either run "
                            "\"eco_commit_design\" to commit current changes and timing updates will be enabled again, "
                            "or restore back to a checkpoint before any I/O parameters are changed.%s",
                            instead);
    else if (l_eco_state.run_sta == VCM_IMPLEMENT_STA_MODE::OFF)
        ftcl_eco_post_error("Timing data will be incorrect as timing updates are disabled. Either run \"eco "
                            "enable_ista\" before calling %s%s.",
                            what, or_instead);
    else if (!others_are_placed)
        ftcl_eco_post_error("%s is not supported when there exists an unplaced node other than the target node. Either "
                            "place all other nodes before calling %s%s.",
                            what, what, or_instead);
    else
        return true;
    return false;
}
