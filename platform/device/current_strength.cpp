#include "platform/device/current_strength.h"

#include "platform/core/text.h"

#include <array>

namespace {

/// By value. Snapshots store the values, so new names go last.
constexpr std::array<std::string_view, 11> NAMES{
    "Default", "2mA", "4mA", "6mA", "8mA", "10mA", "12mA", "16mA", "24mA", "Minimum Current", "Maximum Current",
};

} // namespace

std::optional<int> dstr_get_dev_current_strength_enum_by_string(std::string_view name)
{
    for (size_t value = 0; value < NAMES.size(); ++value)
        if (gen_tolower(NAMES[value]) == gen_tolower(name))
            return static_cast<int>(value);
    return std::nullopt;
}

std::string_view dstr_get_user_string(int current_strength)
{
    const auto value = static_cast<size_t>(current_strength);
    return value < NAMES.size() ? NAMES[value] : "Unknown";
}
