#include "platform/device/dev_part.h"

#include "platform/core/text.h"

#include <fmt/format.h>

namespace {

/// Takes the text before `separator` off the front; all of it when there is no separator.
std::string_view take_until(std::string_view& text, std::string_view separator)
{
    const std::string_view head = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.size(), head.size() + separator.size()));
    return head;
}

} // namespace

std::string dev_part_user_string(const DEV_PARAMETERS& part)
{
    return fmt::format("{}-{}x{}-T{}", enum_name(part.family), part.width, part.height, part.tracks);
}

std::string dev_part_debug_string(const DEV_PARAMETERS& part)
{
    return fmt::format("DEV_PART_{}_{}X{}_T{}", enum_name(part.family), part.width, part.height, part.tracks);
}

std::string dev_base_device_debug_string(const DEV_PARAMETERS& part)
{
    return fmt::format("DEV_{}", enum_name(part.family));
}

std::optional<DEV_PARAMETERS> dev_find_part(std::string_view user_string)
{
    const std::string upper = gen_toupper(user_string);
    std::string_view rest = upper;
    const std::optional<FAMILY> family = enum_from_name<FAMILY>(take_until(rest, "-"));
    const std::optional<int> width = gen_parse_number<int>(take_until(rest, "X"));
    const std::optional<int> height = gen_parse_number<int>(take_until(rest, "-T"));
    const std::optional<int> tracks = gen_parse_number<int>(rest);
    if (!family || !width || !height || !tracks)
        return std::nullopt;
    return DEV_PARAMETERS{*family, *width, *height, *tracks, {}};
}
