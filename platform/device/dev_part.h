#pragma once

#include "platform/device/dev_parameters.h"

#include <optional>
#include <string>
#include <string_view>

// A part is named by what generates it: family, size and tracks.

/// The only speed grade that parts come in.
constexpr std::string_view DEV_SPEED_GRADE = "1";

/// "KR-20x16-T24"
std::string dev_part_user_string(const DEV_PARAMETERS& part);
/// "DEV_PART_KR_20X16_T24"
std::string dev_part_debug_string(const DEV_PARAMETERS& part);
/// "DEV_KR": all parts of a family have the same delays.
std::string dev_base_device_debug_string(const DEV_PARAMETERS& part);

/// The part with that user string, in either case. It has its family's usual traits, and its size may be absurd.
std::optional<DEV_PARAMETERS> dev_find_part(std::string_view user_string);
