#pragma once

#include <string_view>

// A setting that the user gives, by --set or set_setting.
void host_give_setting(std::string_view key, std::string_view value);
// Warns of each setting that the user gave and nothing read, with the closest of those that were read.
void host_warn_of_unread_settings();
