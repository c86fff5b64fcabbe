#pragma once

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

    // Set when the command line has been answered already: help, the version or wrong usage.
    std::optional<int> exit_status;
};

HOST_OPTIONS host_parse_command_line(std::vector<std::string> arguments);
