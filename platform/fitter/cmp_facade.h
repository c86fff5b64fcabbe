#pragma once

#include "platform/core/enums/family.h"
#include "platform/core/files.h"

class DEV_DEVICE;

/// What the compiler tells the fitter about the compilation: the open project and the device of its loaded design.
/// Project options are read with HDB_OPTION.
class CMP_FACADE {
public:
    /// Null while no design is loaded.
    static CMP_FACADE* get();

    const DEV_DEVICE& get_device() const;
    FAMILY get_family() const;
    /// The family as users know it.
    std::string get_family_name() const;
    /// Reports and dump files are named after it.
    std::string get_revision_name() const;
    FIO_PATH get_project_directory() const;
    uint64_t get_seed() const;

private:
    CMP_FACADE() = default;
};
