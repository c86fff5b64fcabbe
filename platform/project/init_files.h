#pragma once

#include "platform/core/files.h"

#include <vector>

class CDB_ATOM_NODE;
class QHD_DESIGN;

/// Metadata of a RAM slice or LUTRAM: the MIF or HEX file of its memory, from which it takes bit RAM_FIRST_BIT of every
/// word.
constexpr std::string_view QHD_INIT_FILE_KEY = "INIT_FILE";

/// A memory initialization file, and the slices that name it.
struct QHD_INIT_FILE {
    /// As the design names it: absolute, or from the directory that the project lies in.
    std::string name;
    FIO_PATH path;
    std::vector<CDB_ATOM_NODE*> slices;
};

/// In order of path.
std::vector<QHD_INIT_FILE> qhd_find_init_files(const QHD_DESIGN& design, const FIO_PATH& project_directory);

/// Gives the slices their contents, and stores with the design the file's digest and the time of the reading. Throws a
/// USER_ERROR, with nothing changed, when the file cannot be read.
void qhd_load_init_file(QHD_DESIGN& design, const QHD_INIT_FILE& file);
