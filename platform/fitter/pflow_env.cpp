#include "platform/fitter/pflow_env.h"

#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/placement/block_legality.h"

#include <algorithm>

PFLOW_ENV* PFLOW_ENV::get()
{
    static PFLOW_ENV env;
    return &env;
}

namespace {

/// Those of the users that have not let go yet.
int l_users = 0;
int l_slices_per_block = 0;

} // namespace

void fsac_init_ram_estimator()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    MSG_ASSERT(device);
    ++l_users;
    const DYGR_PLACE_INFO& blocks = device->get_place_info();
    const std::span<const GID> rams = blocks.get_locations(DEVICE_ELEMENT::RAM_BLOCK);
    // A device without memory blocks can hold no slice, and each one then counts as a block of its own.
    l_slices_per_block = rams.empty() ? 1 : blocks.get_block(rams.front())->sub_block_count;
}

void fsac_uninit_ram_estimator()
{
    MSG_ASSERT(l_users > 0);
    --l_users;
}

int fsac_estimate_num_rams_required(const std::vector<CDB_ATOM_NODE*>& slices)
{
    MSG_ASSERT_TEXT(l_users > 0, "the RAM estimator is initialized");
    struct BLOCK {
        const CDB_ATOM_NODE* first_slice;
        int size;
    };
    std::vector<BLOCK> blocks;
    for (const CDB_ATOM_NODE* slice : slices) {
        const auto shared = std::find_if(blocks.begin(), blocks.end(), [slice](const BLOCK& block) {
            return block.size < l_slices_per_block && place_can_share_ports(block.first_slice, slice);
        });
        if (shared == blocks.end())
            blocks.push_back({slice, 1});
        else
            ++shared->size;
    }
    return static_cast<int>(blocks.size());
}
