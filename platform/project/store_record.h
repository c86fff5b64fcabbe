#pragma once

#include "platform/core/enums/snapshot.h"
#include "platform/core/files.h"
#include "platform/project/storage/sealed_file.h"

#include <string>
#include <vector>

// The store's own record of what this process wrote into projects, so that what a run says it stored is what it
// stored, whatever path the store took.

/// Where a script file called the command that stored: its outermost call that a file evaluated. Empty where no file
/// was being evaluated, as for a typed command or one that the host ran itself.
struct QHD_STORE_ORIGIN {
    /// The first word of that call, as it was written.
    std::string command;
    std::string script;
    int line = 0;
};

/// One snapshot that reached its file.
struct QHD_STORE {
    /// Of the project that the file belongs to.
    QHD_PROJECT_IDENTITY project;
    /// Where it was written, which a move of the project's folder leaves behind.
    FIO_PATH file;
    SNAPSHOT snapshot = SNAPSHOT::FINAL;
    QHD_STORE_ORIGIN origin;
};

/// Every snapshot that this process wrote, in the order it wrote them. A count taken before a command tells what the
/// command stored: those past it.
const std::vector<QHD_STORE>& qhd_stores();

/// Those written into the project of this identity since `count` were.
std::vector<QHD_STORE> qhd_stores_since(size_t count, const QHD_PROJECT_IDENTITY& project);

/// For the one function that writes snapshot files, once the file is whole.
void qhd_record_store(const QHD_PROJECT_IDENTITY& project, const FIO_PATH& file, SNAPSHOT snapshot);

/// Tells where the command under way was called from; the host sets it up, since the store knows no interpreter.
void qhd_set_store_origin(QHD_STORE_ORIGIN (*origin)());
