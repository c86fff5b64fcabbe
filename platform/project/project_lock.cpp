#include "platform/project/project_lock.h"

#include "platform/core/user_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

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
    throw USER_ERROR("Cannot lock project {}: {}", name, std::generic_category().message(error));
}

QHD_PROJECT_LOCK::QHD_PROJECT_LOCK(QHD_PROJECT_LOCK&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

QHD_PROJECT_LOCK& QHD_PROJECT_LOCK::operator=(QHD_PROJECT_LOCK&& other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
}

QHD_PROJECT_LOCK::~QHD_PROJECT_LOCK()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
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
