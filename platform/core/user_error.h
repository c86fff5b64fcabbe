#pragma once

#include <fmt/format.h>

#include <stdexcept>

// Bad input: a file, an option, or a command given at the wrong time. The text is one line for the user.
// The Tcl binding turns it into a Tcl error, and the host into an error line and exit status 1.
class USER_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // USER_ERROR("cannot open {}", path)
    template <typename FIRST, typename... REST>
    USER_ERROR(fmt::format_string<const FIRST&, const REST&...> format, const FIRST& first, const REST&... rest)
        : std::runtime_error(fmt::vformat(format, fmt::make_format_args(first, rest...)))
    {
    }
};
