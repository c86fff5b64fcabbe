#pragma once

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

using FIO_PATH = std::filesystem::path;

// These throw a USER_ERROR that names the file.

// A reader takes only a regular file. The kind is known before the file is opened, so that a pipe cannot keep it
// waiting, nor a device fill its memory.
class FIO_INPUT_FILE {
public:
    explicit FIO_INPUT_FILE(const FIO_PATH& path);
    // Also refuses a file of more than `max_size` bytes, before anything is read; `what` says what it was checked
    // against, as in "a Tcl script can need".
    FIO_INPUT_FILE(const FIO_PATH& path, size_t max_size, std::string_view what = {});
    ~FIO_INPUT_FILE();
    FIO_INPUT_FILE(const FIO_INPUT_FILE&) = delete;
    FIO_INPUT_FILE& operator=(const FIO_INPUT_FILE&) = delete;

    // As it was when it was opened.
    size_t size() const { return m_size; }
    // Up to that many of the bytes that follow.
    std::string read(size_t bytes);

private:
    FIO_PATH m_path;
    int m_descriptor;
    size_t m_size;
};

// Refuses a file of more than `max_size` bytes without reading it; `what` says what it was checked against.
std::string fio_read_file(const FIO_PATH& path, size_t max_size = std::numeric_limits<size_t>::max(),
                          std::string_view what = {});

// Makes missing directories, writes a temporary file and renames it: a crash leaves the previous file whole.
// A path that names a link is written in place, through the link, and so is a character device that takes writes at
// once, as /dev/null does. A pipe, another device or a folder is refused before anything is written.
void fio_write_file(const FIO_PATH& path, std::string_view content);
// Always replaces the file, and only once the new content is on the disk: a power cut leaves one version whole too.
// Refuses what fio_expect_replaceable refuses.
void fio_write_file_durably(const FIO_PATH& path, std::string_view content);
// Refuses a name that a file cannot replace: a folder, a pipe, a device or a socket, or a link that leads to one or
// round in a loop. So a command that will write there can refuse before it does any work.
void fio_expect_replaceable(const FIO_PATH& path);

// Where a writer that is given `given` writes a file that it makes beside it, as `companion`: there, unless `given` is
// a device, a pipe or a socket, which takes every file in its place, so that nothing appears beside it and /dev/null
// drops them all.
FIO_PATH fio_companion_path(const FIO_PATH& given, const FIO_PATH& companion);

using FIO_OUTPUT_FILE = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// For a file that is written as it goes, such as a log: the same check, then an empty file to write to.
FIO_OUTPUT_FILE fio_open_to_write(const FIO_PATH& path);

// What lies at a path, for a message that says it is not what belongs there: "a file", "a folder", "a pipe", "a link
// to a file", "a link that leads nowhere", "a link that leads round in a loop". Empty where nothing lies there.
std::string fio_kind_of(const FIO_PATH& path);

// Where this process writes a file or folder before it renames it to `path`: the name ends in .PID.tmp.
FIO_PATH fio_temporary_path(const FIO_PATH& path);
// Removes what processes that are gone left of their temporaries of `path` and, in a folder, of all below it.
// Those of a live process stay.
void fio_remove_stray_temporaries(const FIO_PATH& path);
