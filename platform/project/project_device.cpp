#include "platform/project/project_device.h"

#include "platform/device/dev_device.h"
#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/routing/cdb_chip_db_entry.h"

const DEV_DEVICE* qhd_find_device()
{
    if (const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get())
        return &chip->get_device();
    if (!DMGR_UTILITY::get_current_device() && QHD_PROJECT::get()) {
        // Only the design knows the size of its device, which stays when the design is unloaded again.
        const QHD_DESIGN_SCOPE design;
    }
    return DMGR_UTILITY::get_current_device();
}
