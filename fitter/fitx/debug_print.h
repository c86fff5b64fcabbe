#pragma once

#include "platform/core/debug_channel.h"

// stagebench's debug channel. Formats are printf-style and type-safe: %s takes a std::string, %d any integer.

inline MSG_DEBUG_CHANNEL& fitx_debug_channel()
{
    static MSG_DEBUG_CHANNEL& channel = MSG_DEBUG_CHANNEL::get("FITX");
    return channel;
}

// Static, because each library has a print_message of its own.
template <typename... ARGS>
static bool print_message(MSG_D_LEVEL level, std::string_view format, const ARGS&... arguments)
{
    return fitx_debug_channel().print(level, format, arguments...);
}

// A line at the ordinary level.
template <typename... ARGS>
bool fitx_debug_print(std::string_view format, const ARGS&... arguments)
{
    return fitx_debug_channel().print(MSG_DEBUG_LEVEL, format, arguments...);
}

// The setting fitx_debug, as it was when the library was loaded.
extern const bool fitx_debug;

// A line of the placer, the net builder or a command. Unlike the router's own lines, these also need fitx_debug.
template <typename... ARGS>
void fitx_trace(std::string_view format, const ARGS&... arguments)
{
    if (fitx_debug)
        print_message(MSG_DEBUG_LEVEL, format, arguments...);
}
