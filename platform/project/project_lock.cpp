#include "platform/project/project_lock.h"

#include "platform/core/user_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace {

std::string error_text(int error)
{
    return std::generic_category().message(error);
}

// Something other than a folder in the place of the project's folder is named, as what it is.
[[noreturn]] void refuse_folder(const FIO_PATH& folder, std::string_view name, int error)
{
    const bool is_no_folder = error == ENOTDIR || error == ELOOP || error == ENOENT;
    if (const std::string kind = is_no_folder ? fio_kind_of(folder) : std::string(); !kind.empty())
        throw USER_ERROR("Cannot lock project {}: {} is {}, not a folder", name, folder.string(), kind);
    throw USER_ERROR("Cannot lock project {}: {}: {}", name, folder.string(), error_text(error));
}

// The file of a name's lock is this system's own, and only a file, never followed through a link: whatever else stands
// in its place was put there by hand, and blocks every maker until it is removed.
[[noreturn]] void refuse_name_file(const FIO_PATH& file, std::string_view name, int error)
{
    struct stat status {};
    if (lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw USER_ERROR("Cannot lock project {}: its lock {} is {}, not a file; removing it lets the project be made",
                         name, file.string(), S_ISLNK(status.st_mode) ? "a link" : fio_kind_of(file));
    throw USER_ERROR("Cannot lock project {}: its lock {}: {}", name, file.string(), error_text(error));
}

} // namespace

QHD_PROJECT_LOCK::QHD_PROJECT_LOCK(const FIO_PATH& folder, std::string_view name)
    : m_descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    close(m_descriptor);
    m_descriptor = -1;
    if (error == EWOULDBLOCK)
        throw USER_ERROR("Project {} is open in another process; close it there first", name);
    refuse_folder(folder, name, error);
}

QHD_PROJECT_LOCK::QHD_PROJECT_LOCK(QHD_PROJECT_LOCK&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_name_file(std::exchange(other.m_name_file, {}))
{
}

QHD_PROJECT_LOCK& QHD_PROJECT_LOCK::operator=(QHD_PROJECT_LOCK&& other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_name_file, other.m_name_file);
    return *this;
}

// The file of a name goes while it is still locked, so that a process that opened it before can tell that it no
// longer stands for the name.
QHD_PROJECT_LOCK::~QHD_PROJECT_LOCK()
{
    if (!m_name_file.empty())
        unlink(m_name_file.c_str());
    if (m_descriptor >= 0)
        close(m_descriptor);
}

QHD_PROJECT_LOCK QHD_PROJECT_LOCK::lock_name(const FIO_PATH& folder, std::string_view name)
{
    FIO_PATH file = folder;
    file += ".lock";
    constexpr mode_t PERMISSIONS = 0666;
    while (true) {
        QHD_PROJECT_LOCK lock;
        lock.m_descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PERMISSIONS);
        if (lock.m_descriptor < 0 || flock(lock.m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                throw USER_ERROR("Project {} is being made in another process; try again once it is made", name);
            refuse_name_file(file, name, errno);
        }
        struct stat held {};
        struct stat named {};
        if (fstat(lock.m_descriptor, &held) == 0 && stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lock.m_name_file = file;
            return lock;
        }
        // Its holder let it go and removed it since it was opened here; the name may have a new file.
    }
}

QHD_PROJECT_LOCK QHD_PROJECT_LOCK::share() const
{
    QHD_PROJECT_LOCK shared;
    shared.m_descriptor = m_descriptor < 0 ? -1 : fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (m_descriptor >= 0 && shared.m_descriptor < 0)
        throw USER_ERROR("Cannot lock the project again: {}", error_text(errno));
    return shared;
}

bool QHD_PROJECT_LOCK::locks(const FIO_PATH& folder) const
{
    struct stat held {};
    struct stat named {};
    return m_descriptor >= 0 && fstat(m_descriptor, &held) == 0 && stat(folder.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::optional<FIO_PATH> QHD_PROJECT_LOCK::get_folder() const
{
    struct stat held {};
    if (m_descriptor < 0 || fstat(m_descriptor, &held) != 0 || held.st_nlink == 0)
        return std::nullopt;
    std::error_code unknown;
    FIO_PATH folder = std::filesystem::read_symlink(fmt::format("/proc/self/fd/{}", m_descriptor), unknown);
    return unknown ? std::nullopt : std::optional(std::move(folder));
}
