#pragma once

#include "platform/core/ids.h"

#include <cstdint>
#include <memory>

class DEV_DEVICE;

/// The device as the instances that placement fills: each top-level block with its sub-locations, and each
/// fabric-register site of the routing on its own.
class CUT_DEV_DYGR_DBCM_UTIL {
public:
    static constexpr int32_t INVALID = -1;

    explicit CUT_DEV_DYGR_DBCM_UTIL(const DEV_DEVICE& device) : m_device(device) {}

    /// INVALID for a gid that lies in no instance: one that the device does not have, or a routing element that can
    /// hold no register.
    int32_t get_top_level_dbcm_instance_id(GID gid) const;

private:
    const DEV_DEVICE& m_device;
};

std::shared_ptr<const CUT_DEV_DYGR_DBCM_UTIL> cut_dev_obtain_dygr_dbcm_util(const DEV_DEVICE& device);
