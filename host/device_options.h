#pragma once

#include "platform/device/dev_parameters.h"

#include <string_view>

// project_new and a fit from the command line take the same device, and refuse the same words alike. Each throws a
// USER_ERROR that names the option as the user spelled it.

void host_read_size(std::string_view option, std::string_view text, DEV_PARAMETERS& device);
void host_read_tracks(std::string_view option, std::string_view text, DEV_PARAMETERS& device);
