#include "platform/fitter/pflow_env.h"

#include "platform/device/block_layout.h"
#include "platform/placement/block_legality.h"

#include <algorithm>

PFLOW_ENV* PFLOW_ENV::get()
{
    static PFLOW_ENV env;
    return &env;
}

int fsac_estimate_num_rams_required(const std::vector<CDB_ATOM_NODE*>& slices)
{
    struct BLOCK {
        const CDB_ATOM_NODE* first_slice;
        int size;
    };
    std::vector<BLOCK> blocks;
    for (const CDB_ATOM_NODE* slice : slices) {
        const auto shared = std::find_if(blocks.begin(), blocks.end(), [slice](const BLOCK& block) {
            return block.size < RAM_SLICES && place_can_share_ports(block.first_slice, slice);
        });
        if (shared == blocks.end())
            blocks.push_back({slice, 1});
        else
            ++shared->size;
    }
    return static_cast<int>(blocks.size());
}
