#include "host/design_guard.h"

#include "platform/core/settings.h"
#include "platform/core/user_error.h"

namespace {

HOST_CHANGE_COUNT l_change_count = nullptr;
int l_fits_running = 0;

} // namespace

void host_set_change_count(HOST_CHANGE_COUNT count)
{
    l_change_count = count;
}

int64_t host_uncommitted_changes()
{
    return l_change_count ? l_change_count() : 0;
}

std::string_view host_commit_command()
{
    // stagebench sets it as it loads a stage.
    return cfg_is_on("use_fitx_flow") ? "fitx_commit_stage" : "eco_commit_design";
}

void host_require_no_uncommitted_changes()
{
    if (host_uncommitted_changes() > 0)
        throw USER_ERROR("The loaded design has changes: commit them, or drop them with delete_fitter_netlist");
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

void host_refuse_while_fitting(std::string_view command)
{
    if (host_is_fit_running())
        throw USER_ERROR("{} cannot run while a fit runs: the project and the design are the fit's until it ends",
                         command);
}
