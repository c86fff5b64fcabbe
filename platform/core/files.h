#pragma once

#include <filesystem>
#include <string>
#include <string_view>

using FIO_PATH = std::filesystem::path;

// These throw a USER_ERROR that names the file.

std::string fio_read_file(const FIO_PATH& path);

// Makes missing directories, writes a temporary file and renames it: a crash leaves the previous file whole.
// A path that names a link, a device or a pipe is written in place.
void fio_write_file(const FIO_PATH& path, std::string_view content);
// Always replaces the file, and only once the new content is on the disk: a power cut leaves one version whole too.
void fio_write_file_durably(const FIO_PATH& path, std::string_view content);
