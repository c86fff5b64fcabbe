#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>

std::string stl_vsprintf(std::string_view format, fmt::printf_args arguments);

// Type-safe printf formatting. Unlike fmt::sprintf, the formatter is compiled once and not into every caller.
template <typename... ARGS>
std::string stl_sprintf(std::string_view format, const ARGS&... arguments)
{
    return stl_vsprintf(format, fmt::make_printf_args(arguments...));
}
