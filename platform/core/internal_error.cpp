#include "platform/core/internal_error.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct MODULE {
    std::string_view folder;
    std::string_view tag;
};

constexpr MODULE MODULES[] = {
    {"fitter/fdrgn/", "FDRGN"}, {"fitter/ftcl/", "FTCL"}, {"fitter/fitx/", "FITX"},
    {"platform/", "PLATFORM"},  {"host/", "HOST"},
};

} // namespace

void MSG_INTERNAL_ERROR::report(std::string_view condition, const char* file, int line)
{
    std::string_view source = file;
    std::string_view tag = "UNKNOWN";
    for (const MODULE& module : MODULES) {
        if (const size_t start = source.rfind(module.folder); start != std::string_view::npos) {
            source.remove_prefix(start);
            tag = module.tag;
            break;
        }
    }
    std::fflush(stdout);
    fmt::print(stderr, "Internal Error: Module: {}, File: {}, Line: {}\n{}\n", tag, source, line, condition);

    // Destructors must not run over data that is known to be broken.
    std::_Exit(EXIT_STATUS);
}
