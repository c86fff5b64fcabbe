#pragma once

#include "platform/core/enums/snapshot.h"
#include "platform/core/files.h"
#include "platform/device/dev_parameters.h"
#include "platform/project/assignments.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/timing/sdc_constraints.h"

#include <set>
#include <vector>

/// All that a project knows apart from its source, snapshots and reports. One file, so that it changes atomically.
struct QHD_PROJECT_FILE {
    /// Stored as the owner of the file, as in every file of the project. A file of version 1 gives it empty.
    QHD_PROJECT_IDENTITY identity;
    DEV_PARAMETERS device;
    uint64_t seed = 1;
    ACF_MANAGER assignments;
    SDC_CONSTRAINTS constraints;
    std::vector<std::string> preserved_partitions;
    std::set<SNAPSHOT> current_snapshots;

    static QHD_PROJECT_FILE read(const FIO_PATH& path);
    void write(const FIO_PATH& path) const;
};
