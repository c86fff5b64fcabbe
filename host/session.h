#pragma once

#include "host/command_line.h"

// Applies the settings, loads the libraries and does what the options ask. Answers the exit status.
int host_run(const HOST_OPTIONS& options);
