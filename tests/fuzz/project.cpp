// Any project file is either refused as damaged, or gives settings that are written and read back the same. The input
// is a whole file, but its digest is made right, or no change would get past it.
#include "platform/project/storage/project_file.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

constexpr int HEADER_LINES = 4;

std::string_view without_header(std::string_view file)
{
    for (int line = 0; line < HEADER_LINES; ++line)
        file.remove_prefix(file.find('\n') + 1);
    return file;
}

std::string bytes_of(const FIO_PATH& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

FIO_PATH scratch(std::string_view name)
{
    return std::filesystem::temp_directory_path() / fmt::format("vormlin_fuzz_{}.{}", getpid(), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FIO_PATH input = scratch("project");
    const FIO_PATH first = scratch("first");
    const FIO_PATH second = scratch("second");
    qhd_write_sealed_bytes(input, "project", without_header({reinterpret_cast<const char*>(data), size}));
    try {
        QHD_PROJECT_FILE::read(input).write(first);
        QHD_PROJECT_FILE::read(first).write(second);
        if (bytes_of(first) != bytes_of(second))
            __builtin_trap();
    } catch (const USER_ERROR&) {
    }
    for (const FIO_PATH& path : {input, first, second})
        std::filesystem::remove(path);
    return 0;
}
