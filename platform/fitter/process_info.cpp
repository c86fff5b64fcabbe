#include "platform/fitter/process_info.h"

#include "platform/core/settings.h"

#include <fmt/format.h>

#include <fstream>

namespace {

uint64_t process_status_bytes(std::string_view field)
{
    constexpr uint64_t BYTES_PER_KILOBYTE = 1024;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stoull(line.substr(field.size())) * BYTES_PER_KILOBYTE;
    return 0;
}

std::string test_value_key(std::string_view section, std::string_view key)
{
    return fmt::format("{}/{}", section, key);
}

} // namespace

std::string gen_get_command_line()
{
    std::ifstream words("/proc/self/cmdline");
    std::string command_line;
    for (std::string word; std::getline(words, word, '\0');)
        command_line += (command_line.empty() ? "" : " ") + word;
    return command_line;
}

uint64_t mem_info_get_process_peak_virtual_used()
{
    return process_status_bytes("VmPeak:");
}

uint64_t mem_info_get_process_current_virtual_used()
{
    return process_status_bytes("VmSize:");
}

bool gen_debug_is_customer_build()
{
    return cfg_is_on("gen_customer_build");
}

bool tst_is_regtest_mode()
{
    return cfg_is_on("tst_regtest_mode");
}

std::string tst_get_value(std::string_view section, std::string_view key)
{
    return cfg_get_value(test_value_key(section, key));
}

void tst_set_value(std::string_view section, std::string_view key, std::string_view value)
{
    cfg_set_value(test_value_key(section, key), value);
}
