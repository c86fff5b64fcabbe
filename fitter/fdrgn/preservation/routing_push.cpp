#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/candidates.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/preservation/routing.h"
#include "fitter/fdrgn/preservation/routing_networks.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/project/routing_splitter.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

struct CHIP_NETWORKS {
    explicit CHIP_NETWORKS(const CDB_RE_ROUTING& routing)
        : fcd(bbic_network_of(routing, ROUTING_NETWORK::FCD)),
          blc(bbic_network_of(routing, ROUTING_NETWORK::BLC)),
          crf(bbic_network_of(routing, ROUTING_NETWORK::CRF))
    {
    }

    BBIC_NETWORK fcd;
    BBIC_NETWORK blc;
    BBIC_NETWORK crf;
};

BBIC_GID_SET gids_held_by_partitions(const QHD_DESIGN& design)
{
    BBIC_GID_SET gids;
    for (const QHD_PARTITION* partition : design.partitions())
        if (const CDB_RE_ROUTING* routing = partition->get_state(PARTITION_STATE::DEFAULT).routing.get())
            gids.merge(bbic_used_gids(*routing));
    return gids;
}

void verify_push(const QHD_DESIGN& design, const CHIP_NETWORKS& before)
{
    const CHIP_NETWORKS after(design.get_chip().get_routing());
    MSG_ASSERT_TEXT(before.fcd == after.fcd, "fcd_ok");
    MSG_ASSERT_TEXT(before.blc == after.blc, "blc_ok");
    MSG_ASSERT_TEXT(before.crf == after.crf, "crf_ok");

    const BBIC_GID_SET held = gids_held_by_partitions(design);
    const auto check_for_dropped_gids = [&](const BBIC_NETWORK& network) {
        return std::ranges::count_if(network, [&](const auto& step) {
            if (held.contains(step.first))
                return false;
            fdrgn_debug_print("Missing GID %u", index_of(step.first));
            return true;
        });
    };
    MSG_ASSERT_TEXT(check_for_dropped_gids(after.fcd) == 0, "0 == check_for_dropped_gids( &fcd )");
    MSG_ASSERT_TEXT(check_for_dropped_gids(after.blc) == 0, "0 == check_for_dropped_gids( &blc )");
    MSG_ASSERT_TEXT(check_for_dropped_gids(after.crf) == 0, "0 == check_for_dropped_gids( &crf )");
}

void push_to_recompiled_partitions(const QHD_DESIGN& design)
{
    std::vector<QHD_PARTITION*> work;
    if (!cfg_is_on("qhd_inherit_preservation", true))
        work = bbic_reopened_parents();
    MSG_ASSERT(work.size() <= 1U);

    const QHD_ROUTING_SPLITTER splitter(design);
    for (const QHD_PARTITION* partition : design.partitions()) {
        const bool is_reopened = std::ranges::count(work, partition) > 0;
        if (!is_reopened && !partition->is_modifiable())
            continue;
        fdrgn_debug_print("Push routing to partition %s", partition->get_name());
        MSG_ASSERT_TEXT(!is_reopened, "INI flow not yet updated for CDB_RE_ROUTING!");
        partition->get_state(PARTITION_STATE::DEFAULT).routing = splitter.get_routing_for_partition(*partition);
    }
}

} // namespace

void bbic_push_routing_to_partitions()
{
    GEN_PROFILE_SCOPE scope("FDRGN", "bbic_push_routing_to_partitions");
    const QHD_DESIGN& design = QHD_DESIGN::current();
    bbic_dump_routing("presplit");
    std::optional<CHIP_NETWORKS> before;
    if (cfg_is_on("bbic_debug_routing_push"))
        before.emplace(design.get_chip().get_routing());

    push_to_recompiled_partitions(design);

    bbic_dump_routing("postsplit");
    if (before)
        verify_push(design, *before);
    if (cfg_is_on("qhd_bbic_debug_remerge")) {
        bbic_merge_partition_routing_into_chip();
        bbic_dump_routing("postsplit_remerge");
    }
}

void bbic_merge_partition_routing_into_chip()
{
    qhd_merge_partition_routing(QHD_DESIGN::current());
}
