#include "platform/fitter/cut_dev_dygr_dbcm_util.h"

#include "platform/device/dev_device.h"

int32_t CUT_DEV_DYGR_DBCM_UTIL::get_top_level_dbcm_instance_id(GID gid) const
{
    // An instance is named by the gid that stands for it, which never reads as INVALID.
    const GID instance = m_device.is_hipi_gid(gid) ? gid : m_device.get_place_info().get_top_level_gid(gid);
    return instance == GID::NONE ? INVALID : static_cast<int32_t>(format_as(instance));
}

std::shared_ptr<const CUT_DEV_DYGR_DBCM_UTIL> cut_dev_obtain_dygr_dbcm_util(const DEV_DEVICE& device)
{
    return std::make_shared<const CUT_DEV_DYGR_DBCM_UTIL>(device);
}
