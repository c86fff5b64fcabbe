#pragma once

#include "platform/core/files.h"

#include <optional>

/// An advisory lock on the folder of a project, held while a process has the project open, so that no other process
/// opens it and overwrites what this one stores. The system drops it when the process ends, however it ends.
class QHD_PROJECT_LOCK {
public:
    QHD_PROJECT_LOCK() = default;
    /// Throws a USER_ERROR that names the project while another process holds it.
    QHD_PROJECT_LOCK(const FIO_PATH& folder, std::string_view name);
    QHD_PROJECT_LOCK(QHD_PROJECT_LOCK&& other) noexcept;
    QHD_PROJECT_LOCK& operator=(QHD_PROJECT_LOCK&& other) noexcept;
    ~QHD_PROJECT_LOCK();

    /// Locks the name of a project whose folder is being made, by a file beside the place of the folder, so that no
    /// other process makes a project of that name at the same time. The file goes when the lock is let go. Throws a
    /// USER_ERROR that names the project while another process holds it.
    static QHD_PROJECT_LOCK lock_name(const FIO_PATH& folder, std::string_view name);

    /// The same lock, held until both are let go: a project opened again in this process takes it over.
    QHD_PROJECT_LOCK share() const;

    /// Whether it locks the folder that now lies at that path. A lock goes with its folder when that is renamed.
    bool locks(const FIO_PATH& folder) const;
    /// Where the locked folder lies now; nothing once it has been deleted.
    std::optional<FIO_PATH> get_folder() const;

private:
    int m_descriptor = -1;
    /// Of a lock on a name: the file that it holds.
    FIO_PATH m_name_file;
};
