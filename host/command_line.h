#pragma once

#include "platform/device/dev_parameters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What vormlin_fit was asked to do.
struct HOST_OPTIONS {
    enum class MODE { FIT, SCRIPT, SHELL, ECO };

    MODE mode = MODE::FIT;
    std::string script;
    std::string sdc_file;
    std::vector<std::string> words; // the design, the script's arguments or the project
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> debug_channels;
    std::string log_file;
    bool is_quiet = false;
    // The device and seed of a fit from the command line; a size or track count of 0 is chosen to suit the design.
    DEV_PARAMETERS device;
    uint64_t seed = 1;

    // Set when the command line has been answered already: help, the version or wrong usage.
    std::optional<int> exit_status;
};

HOST_OPTIONS host_parse_command_line(std::vector<std::string> arguments);
