#pragma once

#include "platform/core/files.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <set>

/// The netlists of one BLIF file, linked to each other but not part of the current design. Their atoms have new ids.
struct BLIF_DESIGN {
    std::string model_name;
    std::unique_ptr<CDB_ATOM_NETLIST> top;
    /// Parents before their children. Each is named by the root of its namespace.
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> partitions;
    /// The path of every instance of a model of the file, whether it became a partition or was flattened.
    std::vector<std::string> instances;
};

/// Metadata of an input port that the file does not list under `.inputs`: one that only `.clock` declares, or the one
/// made for registers that name no clock.
constexpr std::string_view BLIF_CLOCK_KEY = "BLIF_CLOCK";
constexpr std::string_view BLIF_CLOCK_DECLARED = "DECLARED";
constexpr std::string_view BLIF_CLOCK_IMPLICIT = "IMPLICIT";

/// Reads the format of docs/blif.md. Names are interned below `root`, which may be that of the current design and must
/// outlive the result. The instances whose paths are in `partitions` get netlists of their own, and all others are
/// flattened; a path that names no instance is passed over. Any fault is a USER_ERROR that begins with "file:line: ".
BLIF_DESIGN blif_read_file(const FIO_PATH& path, HDB_INSTANCE_NAME* root, const std::set<std::string>& partitions = {});
/// The text of a BLIF file. One larger than a design that fills the largest device can need is refused unread.
std::string blif_read_file_text(const FIO_PATH& path);
BLIF_DESIGN blif_read_text(std::string_view text, std::string_view file_name, HDB_INSTANCE_NAME* root,
                           const std::set<std::string>& partitions = {});
