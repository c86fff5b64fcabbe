#include "platform/core/files.h"

#include "platform/core/user_error.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;

using OPEN_FILE = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

enum class DURABILITY { CACHED, ON_DISK };

std::error_code write_in_place(const FIO_PATH& path, std::string_view content, DURABILITY durability)
{
    OPEN_FILE file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || (!content.empty() && std::fwrite(content.data(), content.size(), 1, file.get()) != 1))
        return last_error();
    if (durability == DURABILITY::ON_DISK && (std::fflush(file.get()) != 0 || fsync(fileno(file.get())) != 0))
        return last_error();
    return std::fclose(file.release()) == 0 ? std::error_code() : last_error();
}

std::error_code write_and_rename(const FIO_PATH& path, std::string_view content, DURABILITY durability)
{
    std::error_code error;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    if (error)
        return error;

    const FIO_PATH temporary = fmt::format("{}.{}.tmp", path.string(), getpid());
    error = write_in_place(temporary, content, durability);
    if (!error)
        fs::rename(temporary, path, error);
    if (error)
        std::remove(temporary.c_str());
    return error;
}

} // namespace

std::string fio_read_file(const FIO_PATH& path)
{
    const OPEN_FILE file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::string content;
    std::array<char, 1 << 16> block;
    while (file && !std::feof(file.get()) && !std::ferror(file.get()))
        content.append(block.data(), std::fread(block.data(), 1, block.size(), file.get()));
    if (!file || std::ferror(file.get()))
        throw USER_ERROR("Cannot read {}: {}", path.string(), last_error().message());
    return content;
}

void fio_write_file(const FIO_PATH& path, std::string_view content)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    const bool can_replace = !fs::exists(status) || fs::is_regular_file(status);
    error = can_replace ? write_and_rename(path, content, DURABILITY::CACHED)
                        : write_in_place(path, content, DURABILITY::CACHED);
    if (error)
        throw USER_ERROR("Cannot write {}: {}", path.string(), error.message());
}

void fio_write_file_durably(const FIO_PATH& path, std::string_view content)
{
    if (const std::error_code error = write_and_rename(path, content, DURABILITY::ON_DISK))
        throw USER_ERROR("Cannot write {}: {}", path.string(), error.message());
}
