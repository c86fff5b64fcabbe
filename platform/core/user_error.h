#pragma once

#include <fmt/format.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Memory that the system will not give, foreseen before it is asked for: its words say why, and the command fails as
// one that ran out of memory does, also for a library that called it.
class USER_MEMORY_ERROR : public USER_ERROR {
public:
    using USER_ERROR::USER_ERROR;
};

// The reason of a failure that is no USER_ERROR, for the one line that reports it: memory that ran short says so in
// words, and names what was running if `running` does.
inline std::string gen_describe_failure(const std::exception& error, std::string_view running = {})
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return fmt::format("Out of memory{}{}: the system refused more memory",
                           running.empty() ? "" : " while running ", running);
    return running.empty() ? error.what() : fmt::format("{} failed: {}", running, error.what());
}
