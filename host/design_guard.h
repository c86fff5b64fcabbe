#pragma once

#include <cstdint>
#include <string_view>

// What keeps a command from dropping changes to the loaded design, or the project of a fit that runs.

// The flow, which knows the loaded design, sets what counts its nodes that have changes as it loads. The count is a
// plain read, which a handler of Ctrl-C may make.
using HOST_CHANGE_COUNT = int64_t (*)();
void host_set_change_count(HOST_CHANGE_COUNT count);

// The nodes of the loaded design with changes that are not committed; none without a design.
int64_t host_uncommitted_changes();

// The command that stores those changes: stagebench's, when it loaded the design, or the ECO commit.
std::string_view host_commit_command();

// Refuses, as run_fit does, while the loaded design has such changes: a user commits or drops them first.
void host_require_no_uncommitted_changes();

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

// Refuses a command that would replace the project or the loaded design while a fit runs.
void host_refuse_while_fitting(std::string_view command);
