#include "host/design_guard.h"

#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/project/uncommitted_changes.h"

namespace {

int l_fits_running = 0;
std::optional<GEN_STOPWATCH> l_fit_clock;
bool l_is_eco_running = false;

} // namespace

std::string_view host_commit_command()
{
    // stagebench sets it as it loads a stage.
    if (cfg_is_on("use_fitx_flow"))
        return "fitx_commit_stage";
    // A design that no editing session holds, such as one that create_fitter_netlist loaded, is stored as its stage.
    const char* session_command = qhd_session_committer();
    return session_command ? session_command : "commit_fitter_netlist";
}

HOST_FIT_RUNNING::HOST_FIT_RUNNING()
{
    ++l_fits_running;
}

HOST_FIT_RUNNING::~HOST_FIT_RUNNING()
{
    --l_fits_running;
}

bool host_is_fit_running()
{
    return l_fits_running > 0;
}

void host_start_fit_clock()
{
    l_fit_clock.emplace();
}

std::optional<double> host_take_fit_clock()
{
    const std::optional<double> seconds = l_fit_clock ? std::optional(l_fit_clock->seconds()) : std::nullopt;
    l_fit_clock.reset();
    return seconds;
}

void host_set_eco_running(bool is_running)
{
    l_is_eco_running = is_running;
}

bool host_is_eco_running()
{
    return l_is_eco_running;
}

void host_refuse_while_fitting(std::string_view command)
{
    if (host_is_fit_running())
        throw USER_ERROR("{} cannot run while a fit runs: the project and the design are the fit's until it ends",
                         command);
}
