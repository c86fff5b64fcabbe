#include "platform/core/sprintf.h"

#include "platform/core/internal_error.h"

std::string stl_vsprintf(std::string_view format, fmt::printf_args arguments)
{
    try {
        return fmt::vsprintf(fmt::string_view(format), arguments);
    } catch (const fmt::format_error& error) {
        MSG_FATAL(fmt::format("{} in the format \"{}\"", error.what(), format));
    }
}
