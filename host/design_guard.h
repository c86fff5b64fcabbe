#pragma once

#include <optional>
#include <string_view>

// What keeps a command from dropping the project of a fit that runs. The changes of the loaded design that are not
// committed are counted in platform/project/uncommitted_changes.h, which the flow sets up.

// The command that stores those changes: stagebench's, when it loaded the design, that of the session that holds it,
// or else commit_fitter_netlist.
std::string_view host_commit_command();

// Held while a fit runs, by run_fit and by a fit from the command line, which evaluates an SDC file before it. The
// project and the loaded design are the fit's meanwhile.
class HOST_FIT_RUNNING {
public:
    HOST_FIT_RUNNING();
    ~HOST_FIT_RUNNING();
    HOST_FIT_RUNNING(const HOST_FIT_RUNNING&) = delete;
    HOST_FIT_RUNNING& operator=(const HOST_FIT_RUNNING&) = delete;
};

bool host_is_fit_running();

// A fit from the command line counts from the start of the command: making the project and reading its constraints are
// part of its reading.
void host_start_fit_clock();
// The seconds since host_start_fit_clock, once; none when it was not called since.
std::optional<double> host_take_fit_clock();

// Refuses a command that would replace the project or the loaded design while a fit runs.
void host_refuse_while_fitting(std::string_view command);

// Set while `vormlin_fit --eco` runs its script on the design that it loaded from its project, which it commits.
void host_set_eco_running(bool is_running);
bool host_is_eco_running();
