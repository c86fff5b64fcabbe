#pragma once

#include <optional>
#include <string_view>

// The values of a pad's parameter CURRENT_STRENGTH, and the names that users know them by.

/// The name matches in either case.
std::optional<int> dstr_get_dev_current_strength_enum_by_string(std::string_view name);
std::string_view dstr_get_user_string(int current_strength);
