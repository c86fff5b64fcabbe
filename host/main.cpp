#include "host/session.h"

#include <tcl.h>

#include <csignal>

int main(int argc, char** argv)
{
    // Past a limit of file size, a write fails with its error as on a full disk, so that the command that wrote says
    // so and the session stays; the signal would end the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const HOST_OPTIONS options = host_parse_command_line({argv + 1, argv + argc});
    if (options.exit_status)
        return *options.exit_status;
    Tcl_Exit(host_run(options)); // also flushes what scripts wrote to their channels
}
