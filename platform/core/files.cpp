#include "platform/core/files.h"

#include "platform/core/scope_guard.h"
#include "platform/core/user_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

enum class DURABILITY { CACHED, ON_DISK };

std::string_view kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "no regular file";
}

// What a link leads to.
std::string kind_reached(const FIO_PATH& link)
{
    struct stat status {};
    if (stat(link.c_str(), &status) == 0)
        return fmt::format("a link to {}", kind_of(status.st_mode));
    return errno == ELOOP ? "a link that leads round in a loop" : "a link that leads nowhere";
}

[[noreturn]] void fail_to_write(const FIO_PATH& path, std::string_view reason)
{
    throw USER_ERROR("Cannot write {}: {}", path.string(), reason);
}

void expect_place_to_write(const FIO_PATH& path, mode_t mode)
{
    if (!S_ISREG(mode) && !S_ISCHR(mode))
        fail_to_write(path, fmt::format("it is {}, not a file", kind_of(mode)));
}

/// A character device, as /dev/null, is written only where it takes writes at once.
void expect_writes_taken(const FIO_PATH& path, int descriptor)
{
    pollfd wait = {.fd = descriptor, .events = POLLOUT, .revents = 0};
    if (poll(&wait, 1, 0) != 1 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || !(wait.revents & POLLOUT))
        fail_to_write(path, "it is a device that does not take writes at once, not a file");
}

/// A pipe or a device may keep the writer waiting for ever, so only a regular file is written, or a character device
/// that takes writes at once, as /dev/null does, or a link to one. The kind is asked again of what was opened, since
/// the name may have changed hands.
FIO_OUTPUT_FILE open_to_write(const FIO_PATH& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) == 0)
        expect_place_to_write(path, status.st_mode);
    constexpr mode_t PERMISSIONS = 0666;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, PERMISSIONS);
    if (descriptor < 0)
        return {nullptr, std::fclose};
    SCOPE_GUARD close_on_failure([descriptor] {
        const int error = errno;
        close(descriptor);
        errno = error;
    });
    if (fstat(descriptor, &status) != 0)
        return {nullptr, std::fclose};
    expect_place_to_write(path, status.st_mode);
    if (S_ISCHR(status.st_mode))
        expect_writes_taken(path, descriptor);
    else if (ftruncate(descriptor, 0) != 0)
        return {nullptr, std::fclose};
    if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return {nullptr, std::fclose};
    FIO_OUTPUT_FILE file(fdopen(descriptor, "wb"), std::fclose);
    if (file)
        close_on_failure.dismiss();
    return file;
}

std::error_code write_in_place(const FIO_PATH& path, std::string_view content, DURABILITY durability)
{
    FIO_OUTPUT_FILE file = open_to_write(path);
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

    const FIO_PATH temporary = fio_temporary_path(path);
    error = write_in_place(temporary, content, durability);
    if (!error)
        fs::rename(temporary, path, error);
    if (error)
        std::remove(temporary.c_str());
    return error;
}

[[noreturn]] void fail_to_read(const FIO_PATH& path, std::string_view reason)
{
    throw USER_ERROR("Cannot read {}: {}", path.string(), reason);
}

void expect_regular_file(const FIO_PATH& path, mode_t mode)
{
    if (!S_ISREG(mode))
        fail_to_read(path, fmt::format("it is {}, not a file", kind_of(mode)));
}

/// The process whose temporary of a file called `stem` is called `name`.
std::optional<pid_t> temporary_owner(std::string_view name, std::string_view stem)
{
    constexpr std::string_view SUFFIX = ".tmp";
    if (!name.ends_with(SUFFIX) || !name.starts_with(stem))
        return std::nullopt;
    name.remove_suffix(SUFFIX.size());
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < stem.size() || (!stem.empty() && dot != stem.size()))
        return std::nullopt;
    const std::string_view digits = name.substr(dot + 1);
    pid_t pid = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return fault == std::errc() && end == digits.data() + digits.size() && pid > 0 ? std::optional(pid) : std::nullopt;
}

bool is_gone(pid_t pid)
{
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// Adds what a folder holds and, if `is_recursive`, all below it, not through links. The iterators of std::filesystem
// end the process when an allocation fails inside them; this throws.
void list_folder(const fs::path& folder, bool is_recursive, std::vector<fs::path>& entries)
{
    DIR* const listing = opendir(folder.c_str());
    if (!listing)
        return;
    const SCOPE_GUARD close_listing([listing] { closedir(listing); });
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const fs::path path = folder / name;
        entries.push_back(path);
        struct stat status {};
        if (is_recursive && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            list_folder(path, true, entries);
    }
}

void remove_strays(const std::vector<fs::path>& paths, std::string_view stem)
{
    for (const fs::path& path : paths)
        if (const std::optional<pid_t> owner = temporary_owner(path.filename().native(), stem);
            owner && is_gone(*owner))
            try {
                fs::remove_all(path);
            } catch (const fs::filesystem_error&) {
                // Left for the next time; the others go on.
            }
}

} // namespace

std::string fio_kind_of(const FIO_PATH& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {};
    return S_ISLNK(status.st_mode) ? kind_reached(path) : std::string(kind_of(status.st_mode));
}

FIO_INPUT_FILE::FIO_INPUT_FILE(const FIO_PATH& path) : m_path(path), m_descriptor(-1), m_size(0)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        fail_to_read(path, last_error().message());
    expect_regular_file(path, status.st_mode);
    // Asked again of what was opened, since the name may have changed hands; a pipe would not wait to be opened.
    m_descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_descriptor < 0)
        fail_to_read(path, last_error().message());
    SCOPE_GUARD close_on_failure([this] { close(m_descriptor); });
    if (fstat(m_descriptor, &status) != 0)
        fail_to_read(path, last_error().message());
    expect_regular_file(path, status.st_mode);
    m_size = static_cast<size_t>(status.st_size);
    close_on_failure.dismiss();
}

FIO_INPUT_FILE::~FIO_INPUT_FILE()
{
    close(m_descriptor);
}

std::string FIO_INPUT_FILE::read(size_t bytes)
{
    std::string content(std::min(bytes, m_size), '\0');
    size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t count = ::read(m_descriptor, content.data() + filled, content.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail_to_read(m_path, last_error().message());
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
    }
    content.resize(filled);
    return content;
}

FIO_INPUT_FILE::FIO_INPUT_FILE(const FIO_PATH& path, size_t max_size, std::string_view what) : FIO_INPUT_FILE(path)
{
    if (m_size > max_size)
        fail_to_read(path, fmt::format("it has {} bytes, more than {} ({})", m_size,
                                       what.empty() ? "a file of its kind can need" : what, max_size));
}

std::string fio_read_file(const FIO_PATH& path, size_t max_size, std::string_view what)
{
    FIO_INPUT_FILE file(path, max_size, what);
    return file.read(file.size());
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

void fio_expect_replaceable(const FIO_PATH& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            fail_to_write(path, fmt::format("it is {}, not a file", kind_of(status.st_mode)));
    } else if (errno == ELOOP) {
        fail_to_write(path, last_error().message());
    }
}

void fio_write_file_durably(const FIO_PATH& path, std::string_view content)
{
    fio_expect_replaceable(path);
    if (const std::error_code error = write_and_rename(path, content, DURABILITY::ON_DISK))
        throw USER_ERROR("Cannot write {}: {}", path.string(), error.message());
}

FIO_PATH fio_companion_path(const FIO_PATH& given, const FIO_PATH& companion)
{
    struct stat status {};
    const bool is_special = stat(given.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    return is_special ? given : companion;
}

FIO_OUTPUT_FILE fio_open_to_write(const FIO_PATH& path)
{
    FIO_OUTPUT_FILE file = open_to_write(path);
    if (!file)
        fail_to_write(path, last_error().message());
    return file;
}

FIO_PATH fio_temporary_path(const FIO_PATH& path)
{
    return fmt::format("{}.{}.tmp", path.string(), getpid());
}

// Memory that runs short leaves the strays to the next commit or opening.
void fio_remove_stray_temporaries(const FIO_PATH& path)
{
    try {
        std::vector<fs::path> beside;
        list_folder(path.parent_path(), false, beside);
        remove_strays(beside, path.filename().native());

        std::vector<fs::path> below;
        list_folder(path, true, below);
        remove_strays(below, "");
    } catch (const std::bad_alloc&) {
    }
}
