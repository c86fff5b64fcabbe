#include "platform/core/sprintf.h"

#include "platform/core/internal_error.h"

namespace {

// Some texts give a 64-bit integer the length I64, as in %I64u, where printf elsewhere writes ll.
std::string with_standard_lengths(std::string_view format)
{
    constexpr std::string_view WINDOWS = "%I64";
    std::string standard;
    size_t from = 0;
    for (size_t at = format.find(WINDOWS); at != std::string_view::npos; at = format.find(WINDOWS, from)) {
        standard.append(format.substr(from, at - from)).append("%ll");
        from = at + WINDOWS.size();
    }
    return standard.append(format.substr(from));
}

} // namespace

std::string stl_vsprintf(std::string_view format, fmt::printf_args arguments)
{
    try {
        if (format.find("%I64") != std::string_view::npos)
            return fmt::vsprintf(fmt::string_view(with_standard_lengths(format)), arguments);
        return fmt::vsprintf(fmt::string_view(format), arguments);
    } catch (const fmt::format_error& error) {
        MSG_FATAL(fmt::format("{} in the format \"{}\"", error.what(), format));
    }
}
