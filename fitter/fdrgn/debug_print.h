#pragma once

#include "platform/core/debug_channel.h"

// netforge's debug channel. Formats are printf-style and type-safe: %s takes a std::string, %d any integer.

inline MSG_DEBUG_CHANNEL& fdrgn_debug_channel()
{
    static MSG_DEBUG_CHANNEL& channel = MSG_DEBUG_CHANNEL::get("FDRGN");
    return channel;
}

// Ask first where the arguments of a line cost something to make.
inline bool fdrgn_debug_level_enabled(MSG_D_LEVEL level = MSG_DEBUG_LEVEL)
{
    return fdrgn_debug_channel().is_enabled(level);
}

// Static, because each library has a print_message of its own.
template <typename... ARGS>
static bool print_message(MSG_D_LEVEL level, std::string_view format, const ARGS&... arguments)
{
    return fdrgn_debug_channel().print(level, format, arguments...);
}

// A line at the ordinary level.
template <typename... ARGS>
bool fdrgn_debug_print(std::string_view format, const ARGS&... arguments)
{
    return fdrgn_debug_channel().print(MSG_DEBUG_LEVEL, format, arguments...);
}
