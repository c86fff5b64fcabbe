#include "fitter/ftcl/eco/ftcl_eco_state.h"

#include "fitter/ftcl/reports/post.h"

FTCL_ECO_ENGINE_STATE l_eco_state;

bool ftcl_eco_check_timing_available(bool others_are_placed, std::string_view command, std::string_view option)
{
    if (l_eco_state.batch)
        ftcl_eco_post_error(
            "%s with %s is unavailable in 'vormlin_fit --eco' mode because timing updates are disabled. To run %s with "
            "%s, either run 'vormlin_fit -t <Tcl script>', use the shell mode by running 'vormlin_fit -s', or use the "
            "Fitter Toolkit by running 'vormlin_ftk <project name>'. Ensure that 'load_package eco', 'project_open "
            "<project name>', and 'eco_load_design' are called before ECO commands, and that 'eco_commit_design' and "
            "'project_close' are called at the end. Alternatively, run %s without %s.",
            command, option, command, option, command, option);
    else if (!l_eco_state.run_idat)
        ftcl_eco_post_error("Timing data will be incorrect as timing updates are disabled. Either run "
                            "\"eco_commit_design\" to commit current changes and timing updates will be enabled again, "
                            "or restore back to a checkpoint before any I/O parameters are changed. Alternatively, run "
                            "%s without %s.",
                            command, option);
    else if (l_eco_state.run_sta == VCM_IMPLEMENT_STA_MODE::OFF)
        ftcl_eco_post_error("Timing data will be incorrect as timing updates are disabled. Either run \"eco "
                            "enable_ista\" before calling %s with %s or run %s without %s.",
                            command, option, command, option);
    else if (!others_are_placed)
        ftcl_eco_post_error("%s with %s is not supported when there exists an unplaced node other than the target "
                            "node. Either place all other nodes before calling %s with %s or run %s without %s.",
                            command, option, command, option, command, option);
    else
        return true;
    return false;
}
