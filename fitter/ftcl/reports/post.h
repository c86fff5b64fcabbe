#pragma once

#include "fitter/ftcl/frame/messages.h"
#include "platform/core/sprintf.h"

#include <new>
#include <string_view>

// How the ECO layer speaks to the user. With rapid_eco_suppress_errors or ftcl_eco_suppress_errors on at the first
// posting of the process, errors and catalog messages become warnings.
//
// Free text goes through the host's `post_message` as one word, so names such as q[3] and plain quotes arrive as they
// are. That empties the interpreter's result.

// A null message is ignored.
void ftcl_eco_post_msg(MSG_POST message);
// The same with a sentence after its text, such as "The closest node is q[3]". Nothing follows for an empty one.
void ftcl_eco_post_msg(const MSG_POST& message, std::string_view hint);
// As it stands, also while errors are suppressed.
void ftcl_eco_post_undemoted(const MSG_POST& message);

// One line of any length, never demoted. The type is "info", "warning" or "error".
//
// The words often tell of work already done, which stands when memory runs short for posting them: they then go to
// the terminal as they are, or the format for want of the words, and only the report misses them.
void ftcl_eco_post_line(std::string_view type, const std::string& line);
void ftcl_eco_print_unposted(std::string_view type, std::string_view text) noexcept;

void ftcl_eco_post_error_text(const std::string& text);
void ftcl_eco_post_message_text(std::string_view type, const std::string& text);

template <typename... ARGS>
void ftcl_eco_post_error(std::string_view format, const ARGS&... arguments)
{
    try {
        ftcl_eco_post_error_text(stl_sprintf(format, arguments...));
    } catch (const std::bad_alloc&) {
        ftcl_eco_print_unposted("error", format);
    }
}

template <typename... ARGS>
void ftcl_eco_post_message(std::string_view type, std::string_view format, const ARGS&... arguments)
{
    try {
        ftcl_eco_post_message_text(type, stl_sprintf(format, arguments...));
    } catch (const std::bad_alloc&) {
        ftcl_eco_print_unposted(type, format);
    }
}
