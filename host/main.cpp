#include "host/session.h"

#include <tcl.h>

int main(int argc, char** argv)
{
    const HOST_OPTIONS options = host_parse_command_line({argv + 1, argv + argc});
    if (options.exit_status)
        return *options.exit_status;
    Tcl_Exit(host_run(options)); // also flushes what scripts wrote to their channels
}
